cmake_minimum_required(VERSION 3.22)
# Reports what the configure step found: targets that link a Qt module they must not (QtWidgets
# behind a core library, QtGui behind the production server). WIDGET_PROBE is what the same walk
# found for a target that must link it, so a walk that sees nothing fails too.
if(NOT WIDGET_PROBE)
  message(FATAL_ERROR "The link walk did not find the module behind the target that needs it; the check would prove nothing.")
endif()
if(OFFENDERS)
  string(REPLACE ";" ", " shown "${OFFENDERS}")
  message(FATAL_ERROR "Linked where it must not be: ${shown}")
endif()
