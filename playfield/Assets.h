#pragma once

#include <cstddef>

// The pictures built into the program from assets/.
extern const unsigned char kAsset_block[];
extern const std::size_t kAsset_block_size;
extern const unsigned char kAsset_plonket[];
extern const std::size_t kAsset_plonket_size;
