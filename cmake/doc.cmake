# The documents the build makes: the man page of velk-batch from docs/batch.md, the user guide
# velkhelp.pdf from docs/guide/ with pictures of the windows drawn offscreen, and the icon's PNG.

# A small converter without Qt, so the man page is made in every build.
add_executable(velk-man ${PROJECT_SOURCE_DIR}/src/doc/velk_man_main.cpp
                        ${PROJECT_SOURCE_DIR}/src/doc/man_page.cpp
                        ${PROJECT_SOURCE_DIR}/src/util/text.cpp)
target_include_directories(velk-man PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(velk-man PRIVATE velk_warnings)
set(VELK_MAN_PAGE ${PROJECT_BINARY_DIR}/velk-batch.1)
add_custom_command(
  OUTPUT ${VELK_MAN_PAGE}
  COMMAND velk-man ${PROJECT_SOURCE_DIR}/docs/batch.md ${VELK_MAN_PAGE} velk-batch 1
          "run VELK's menu commands from a script" "VELK ${PROJECT_VERSION}"
  DEPENDS velk-man ${PROJECT_SOURCE_DIR}/docs/batch.md
  COMMENT "Writing the man page velk-batch.1"
  VERBATIM)
add_custom_target(velk-man-page ALL DEPENDS ${VELK_MAN_PAGE})

if(VELK_DOC)
  # One file per chapter; the numbers in their names give the order.
  file(GLOB VELK_GUIDE_CHAPTERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide/*.md)
  list(SORT VELK_GUIDE_CHAPTERS)
  add_executable(velk-doc ${PROJECT_SOURCE_DIR}/src/doc/velk_doc_main.cpp
                          ${PROJECT_SOURCE_DIR}/src/doc/guide_pdf.cpp
                          ${PROJECT_SOURCE_DIR}/src/doc/screenshots.cpp)
  target_link_libraries(velk-doc PRIVATE velkqt)
  set(VELK_HELP_PDF ${PROJECT_BINARY_DIR}/velkhelp.pdf)
  add_custom_command(
    OUTPUT ${VELK_HELP_PDF}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:velk-doc> ${VELK_HELP_PDF} ${PROJECT_SOURCE_DIR}/examples
            ${VELK_GUIDE_CHAPTERS}
    DEPENDS velk-doc ${VELK_GUIDE_CHAPTERS} ${PROJECT_SOURCE_DIR}/examples/example.txt
    COMMENT "Writing the user guide velkhelp.pdf"
    VERBATIM)
  add_custom_target(velkhelp ALL DEPENDS ${VELK_HELP_PDF})

  # The icon theme wants a 48 x 48 picture besides the scalable one.
  find_package(Qt6 REQUIRED COMPONENTS Svg)
  add_executable(velk-icon ${PROJECT_SOURCE_DIR}/src/doc/velk_icon_main.cpp)
  target_link_libraries(velk-icon PRIVATE velk_warnings Qt6::Svg Qt6::Gui)
  set(VELK_ICON_PNG ${PROJECT_BINARY_DIR}/velk-48.png)
  add_custom_command(
    OUTPUT ${VELK_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:velk-icon> ${PROJECT_SOURCE_DIR}/data/velk.svg ${VELK_ICON_PNG} 48
    DEPENDS velk-icon ${PROJECT_SOURCE_DIR}/data/velk.svg
    COMMENT "Rendering the 48 x 48 icon"
    VERBATIM)
  add_custom_target(velk-icon-png ALL DEPENDS ${VELK_ICON_PNG})
endif()
