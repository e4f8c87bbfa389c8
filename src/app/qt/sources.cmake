target_sources(velkqt PRIVATE
  app/qt/form_dialog.cpp
  app/qt/qt_ui.cpp
  app/qt/main_window.cpp
  app/qt/desk.cpp
  app/qt/group_manager_dialog.cpp
)
# Windows that show the data and the results.
target_sources(velkqt PRIVATE
  app/qt/data_view.cpp
  app/qt/tree_drawing.cpp
  app/qt/tree_view.cpp
  app/qt/analysis_view.cpp
  app/qt/pcoa_plot.cpp
  app/qt/mantel_plot.cpp
  app/qt/scene_export.cpp
)
find_package(Qt6 REQUIRED COMPONENTS Svg)
target_link_libraries(velkqt PUBLIC Qt6::Svg)
