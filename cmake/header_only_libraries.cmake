# CLI11 parses the command line's options; nlohmann's JSON writes its JSON Lines output and
# reads digest lists of indicators. Both are
# header-only, so a cross build takes the build machine's copy of their headers, copied
# beside the build so that no other header of the build machine comes into the target's
# include path.
if(CMAKE_CROSSCOMPILING)
  find_path(TESSALY_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_path(TESSALY_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  file(COPY ${TESSALY_CLI11_DIR}/CLI ${TESSALY_NLOHMANN_JSON_DIR}/nlohmann
       DESTINATION ${PROJECT_BINARY_DIR}/host-headers)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/host-headers)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                             ${PROJECT_BINARY_DIR}/host-headers)
else()
  find_package(CLI11 2.1 REQUIRED CONFIG)
  find_package(nlohmann_json 3 REQUIRED)
endif()

