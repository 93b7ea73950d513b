# Checks of the house rules that span the whole source tree.

# Screens get the Session and a TabHost, never the main window.
add_test(NAME screens_do_not_include_main_window
  COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIRS=${PROJECT_SOURCE_DIR}/src;${PROJECT_SOURCE_DIR}/appserver"
          -DPROJECT_DIR=${PROJECT_SOURCE_DIR}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/house/check_main_window_includes.cmake)

# The core libraries (tables, transfer objects, wire, identity, remote calls, money) link no
# widgets, so the server and the tests of the core need no window system.
include(${CMAKE_CURRENT_SOURCE_DIR}/house/link_closure.cmake)
set(core_offenders "")
foreach(core morvatek_table morvatek_objects morvatek_wire morvatek_identity morvatek_core morvatek_money)
  if(NOT TARGET ${core})
    continue()
  endif()
  morvatek_link_closure(${core} closure)
  if("Qt6::Widgets" IN_LIST closure OR "Qt::Widgets" IN_LIST closure)
    list(APPEND core_offenders ${core})
  endif()
endforeach()
morvatek_link_closure(morvatek_gui gui_closure)
if("Qt6::Widgets" IN_LIST gui_closure OR "Qt::Widgets" IN_LIST gui_closure)
  set(widget_probe ON)
else()
  set(widget_probe OFF)
endif()
add_test(NAME core_libraries_link_no_widgets
  COMMAND ${CMAKE_COMMAND} "-DOFFENDERS=${core_offenders}" -DWIDGET_PROBE=${widget_probe}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/house/check_core_links.cmake)

# The production server draws nothing: no QtGui (and so no X11 or GL) behind morvatek-server; the
# demo data set, which draws item pictures, is linked only by morvatek-demo-server.
morvatek_link_closure(morvatek-server server_closure)
morvatek_link_closure(morvatek-demo-server demo_server_closure)
set(server_offenders "")
if("Qt6::Gui" IN_LIST server_closure OR "Qt::Gui" IN_LIST server_closure)
  set(server_offenders "morvatek-server (QtGui)")
endif()
if("Qt6::Gui" IN_LIST demo_server_closure)
  set(gui_probe ON)
else()
  set(gui_probe OFF)
endif()
add_test(NAME server_links_no_gui
  COMMAND ${CMAKE_COMMAND} "-DOFFENDERS=${server_offenders}" -DWIDGET_PROBE=${gui_probe}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/house/check_core_links.cmake)

# Window code must go through the dialog wrappers, or tests could not script its dialogs.
add_test(NAME dialogs_only_through_wrapper
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
          -P ${CMAKE_CURRENT_SOURCE_DIR}/house/check_dialog_use.cmake)
