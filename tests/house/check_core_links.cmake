cmake_minimum_required(VERSION 3.22)
# Reports what the configure step found: core libraries that link QtWidgets. WIDGET_PROBE is what
# the same walk found for a library that must link it, so a walk that sees nothing fails too.
if(NOT WIDGET_PROBE)
  message(FATAL_ERROR "The link walk did not find QtWidgets behind morvatek_gui; the check would prove nothing.")
endif()
if(OFFENDERS)
  string(REPLACE ";" ", " shown "${OFFENDERS}")
  message(FATAL_ERROR "Core libraries must not link QtWidgets: ${shown}")
endif()
