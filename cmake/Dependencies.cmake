# Every dependency is a Debian package; scripts/setup.sh installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
find_package(msgpack REQUIRED CONFIG)  # Debian names the C++ package "msgpack": target msgpackc-cxx
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf SDL2_image SDL2_mixer)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
