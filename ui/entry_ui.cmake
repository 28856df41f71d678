# The result list's context-menu commands, the about dialog, the file manager's windows and
# their pictures, as one library the window program links. Included from the top level so
# the window program's own ui/CMakeLists.txt only has to link `tessaly_entry_ui` and call
# tessaly_add_program_files() for its executable.
find_package(Qt6 REQUIRED COMPONENTS Widgets Concurrent DBus Svg)
include(${PROJECT_SOURCE_DIR}/resources/program_files.cmake)

add_library(tessaly_entry_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/click_label.h
  ${CMAKE_CURRENT_LIST_DIR}/entry_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_actions.h
  ${CMAKE_CURRENT_LIST_DIR}/file_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_manager.h
  ${CMAKE_CURRENT_LIST_DIR}/file_properties_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_properties_window.h
  ${CMAKE_CURRENT_LIST_DIR}/seam_forwarding.h
  ${CMAKE_CURRENT_LIST_DIR}/uFrmAbout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uFrmAbout.h
  ${PROJECT_SOURCE_DIR}/resources/about.qrc
)
set_target_properties(tessaly_entry_ui PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(tessaly_entry_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tessaly_entry_ui
  PUBLIC Qt6::Widgets tessaly_results tessaly_scan tessaly_fileinfo
  PRIVATE Qt6::Concurrent Qt6::DBus Qt6::Svg)
