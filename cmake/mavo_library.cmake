# mavo_library(name sources...): the static library of a folder of src/, whose users include its
# headers by their path below src/ ("colorimetry/rgb8.h").
function(mavo_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
