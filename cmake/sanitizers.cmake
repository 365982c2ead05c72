# MAVO_SANITIZE builds everything (the program, the tests, the build-time tools) with AddressSanitizer
# and UndefinedBehaviorSanitizer. Undefined behaviour is fatal, like a memory error: a report ends
# the process, so no test can pass over one. GCC's "undefined" leaves out the two floating-point
# checks; they are added, since the chart is computed in doubles and turned into 16-bit channels.
option(MAVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(MAVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
                      -fno-omit-frame-pointer -fno-sanitize-recover=all)
  # The runtimes are linked statically: with GCC's shared libubsan loaded next to libasan, UBSan
  # ignores its log_path and writes only to standard error, where the report of a child process
  # (mavo started by a test) would be lost.
  add_link_options(-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
                   -static-libasan -static-libubsan)
  # Lets a test leave out what instrumentation makes meaningless (resident memory, say).
  add_compile_definitions(MAVO_SANITIZED=1)
endif()
