# Cross-compiles verstamp.exe for 64-bit Windows with mingw-w64, and runs what it builds under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(target_triple x86_64-w64-mingw32)
# The posix thread model, because GoogleTest needs std::mutex; the static link keeps its runtime
# inside the .exe.
set(CMAKE_C_COMPILER ${target_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${target_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${target_triple}-windres)

# CTest and custom commands run each .exe through this; CMake 3.25 reads it only from here. The
# prefix belongs to the build, so tests never touch the user's own wine setup.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH source_dir)
set(CMAKE_CROSSCOMPILING_EMULATOR "${source_dir}/test/wine-run;${CMAKE_BINARY_DIR}/wineprefix")
