# Builds files (pictures, the font) into the program as byte arrays, so it runs from any
# directory.
# embed_assets(out_var file...) defines, for assets/name.png, the symbols
# kAsset_name (const unsigned char[]) and kAsset_name_size.
function(embed_assets out_var)
  set(outputs)
  foreach(asset ${ARGN})
    get_filename_component(name ${asset} NAME_WE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${asset} -DOUTPUT=${output} -DNAME=${name}
              -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedFile.cmake
      DEPENDS ${asset} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedFile.cmake
      COMMENT "Embedding ${name}")
    list(APPEND outputs ${output})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
