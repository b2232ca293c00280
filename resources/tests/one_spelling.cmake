# Every text the resource file or the model database source shows a user
# keeps to one spelling, the American one of the system's own texts
# ("Color", "Gray", "Favorites"):
#   cmake -DSCRIPT=<kestres.rc or a .ddds source> -P one_spelling.cmake
# Only the quoted texts are read: the names of controls and comments (lines
# that begin with // or #) may spell as the code does.
# Read as one text and cut at the line ends, with the list's own separator
# and brackets masked first, so that every line stays one whole entry.
file(READ ${SCRIPT} script)
string(REPLACE ";" "<semicolon>" script "${script}")
string(REPLACE "[" "<open>" script "${script}")
string(REPLACE "]" "<close>" script "${script}")
string(REPLACE "\n" ";" lines "${script}")
set(other_spellings colour grey favourite centre metre licence cancelled catalogue dialogue
    customis organis initialis recognis optimis minimis maximis authoris synchronis normalis)
set(found "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(STRIP "${line}" stripped)
  if(stripped MATCHES "^(//|#)")
    continue()
  endif()
  string(REGEX MATCHALL "\"[^\"]*\"" texts "${line}")
  foreach(text IN LISTS texts)
    string(TOLOWER "${text}" lower)
    foreach(word IN LISTS other_spellings)
      string(FIND "${lower}" "${word}" at)
      if(at GREATER -1)
        string(APPEND found "\n  line ${number}: ${text} (${word})")
      endif()
    endforeach()
  endforeach()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "${SCRIPT} spells these texts the British way:${found}")
endif()
