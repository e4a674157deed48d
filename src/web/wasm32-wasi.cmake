# WebAssembly from Debian's packages: clang, lld and the archiver of one LLVM
# version, with that version's libc++ for wasm32, and wasi-libc. Only the wasm
# sysroot's headers are searched, never the host's /usr/include.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=src/web/wasm32-wasi.cmake
# The version is chosen here and nowhere else (scripts/setup.sh installs its
# packages: clang-N, lld-N, llvm-N, libc++-N-dev-wasm32, libc++abi-N-dev-wasm32,
# libclang-rt-N-dev-wasm32). With LLVM 22 the module's frame is faster than
# with LLVM 14 in every mode: over the native compute frame 1.41 times against
# 1.69 (geometric mean of the four modes, bench/WEB_FRAME.md).
# HSV_WASM_LIBCXX names another place for that libc++ (a directory holding
# include/wasm32-wasi/c++/v1 and lib/wasm32-wasi), e.g. one unpacked from its
# package where another version's is installed: Debian installs one libc++
# for wasm32 at a time.
set(HSV_WASM_LLVM 22)
set(HSV_WASM_LIBCXX /usr/lib/llvm-${HSV_WASM_LLVM} CACHE PATH "libc++ for wasm32 (include/, lib/)")
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-${HSV_WASM_LLVM})
set(CMAKE_CXX_COMPILER clang++-${HSV_WASM_LLVM})
# (CMake takes the archiver of the same version, llvm-ar-N from llvm-N: the
# archives hold that compiler's bitcode, for link-time optimisation.)
# Debian's wasi-libc is laid out for this name of the target; newer clangs
# call it deprecated (-Wno-deprecated: the native build still shows the
# language's deprecation warnings).
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(_wasi_inc "-nostdlibinc -idirafter /usr/include/wasm32-wasi -Wno-deprecated")
# Link-time optimisation lets the canvas's colour and point calls be inlined
# into the sample loops (the frame 25-30 % faster); the saturating
# conversions, sign extension, bulk memory and 128-bit SIMD are WebAssembly
# 2.0 features every current browser has (as are the multiple values and
# reference types LLVM 22's generic target adds). None of them changes a
# result. (The
# sample loops' conversions to int avoid the conversion instructions
# altogether: src/numeric/truncate.h.)
set(_wasm_features "-flto -mnontrapping-fptoint -msign-ext -mbulk-memory -msimd128")
set(CMAKE_C_FLAGS_INIT "${_wasi_inc} ${_wasm_features}")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${HSV_WASM_LIBCXX}/include/wasm32-wasi/c++/v1 ${_wasi_inc} ${_wasm_features} -fno-exceptions -fno-rtti")
# The include flags reach the link step too, where they mean nothing. The code
# is generated at the link, where LLVM 22's cost model makes the rows'
# projection two samples to a vector operation by itself. (LLVM 14 kept it
# scalar unless forced to two lanes, -mllvm -force-vector-width=2; under LLVM
# 22 that force also vectorises the tree's loop over the drawn samples, which
# then forms both the linear and the gamma levels of each, and the tree's
# frame takes up to 1.9 times as long: bench/WEB_FRAME.md.) The module is what lld
# writes: clang would pass it through binaryen's wasm-opt if one were on the
# PATH.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${HSV_WASM_LIBCXX}/lib/wasm32-wasi -Wno-unused-command-line-argument --no-wasm-opt")
