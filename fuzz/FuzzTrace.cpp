// Feeds any bytes to the trace reader. Reading either gives rows whose passes count 1, 2, 3 ...
// or ends in a Fault; when it gives rows, counting them again finds as many.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/record/TraceReader.h"
#include "base/Fault.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TraceReader reader =
        TraceReader::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "trace");
    int64_t rows = 0;
    while (const std::optional<TraceRow> row = reader.Next()) {
      ++rows;
      Expect(row->Pass == rows, "the rows given count 1, 2, 3 ...");
    }
    Expect(reader.CountRows() == rows, "counting the rows again finds as many");
  } catch (const Fault&) {
  }
  return 0;
}
