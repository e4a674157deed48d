# WebAssembly from Debian's packages: clang-14 and lld-14 for wasm32, wasi-libc
# and libc++ for wasm32. Only the wasm sysroot's headers are searched, never
# the host's /usr/include.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=src/web/wasm32-wasi.cmake
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(_wasi_inc "-nostdlibinc -idirafter /usr/include/wasm32-wasi")
# Link-time optimisation lets the canvas's colour and point calls be inlined
# into the sample loops (the frame 25-30 % faster); the saturating
# conversions, sign extension, bulk memory and 128-bit SIMD are WebAssembly
# 2.0 features every current browser has. None of them changes a result. (The
# sample loops' conversions to int avoid the conversion instructions
# altogether: src/raster/truncate.h.)
set(_wasm_features "-flto -mnontrapping-fptoint -msign-ext -mbulk-memory -msimd128")
set(CMAKE_C_FLAGS_INIT "${_wasi_inc} ${_wasm_features}")
set(CMAKE_CXX_FLAGS_INIT "-isystem /usr/include/wasm32-wasi/c++/v1 ${_wasi_inc} ${_wasm_features} -fno-exceptions -fno-rtti")
# The include flags reach the link step too, where they mean nothing. The code
# is generated at the link: there clang's cost model would keep the sample
# loops scalar, and two samples to a vector operation, as the native build
# does, makes the surface frames 12-17 % faster (bench/WEB_FRAME.md).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument -Wl,-mllvm,-force-vector-width=2")
