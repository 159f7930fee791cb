# The Debian libraries the project stands on (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(OpenAL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# zlib: PNG image data is inflated once, counted, before the decoder sees it (ImageFileCheck).
find_package(ZLIB REQUIRED)
# glTF 2.0 model templates; the implementation is in Debian's shared library.
find_package(TinyGLTF REQUIRED)
