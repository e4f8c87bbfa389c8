target_sources(velkqt PRIVATE
  app/qt/form_dialog.cpp
  app/qt/qt_ui.cpp
  app/qt/main_window.cpp
  app/qt/group_manager_dialog.cpp
)
