# Installation: one programs' folder, <prefix>/bin, as the build tree's bin/.
# It holds the three programs, the settings file Tavrel.Ini, the hot-key file
# Key.Ini, Data/ with the sample test and NOTE/ for the notes. The programs
# find all of it beside themselves and write their logs and results there, so
# the folder must be writable by the candidate's account. A desktop entry for
# the test program goes to <prefix>/share/applications.
#
# The folder is the candidate's and closed to the desktop's other accounts:
# the reports and records the programs leave there hold names, identity
# numbers and birthdays, and are created 0644 so that their copies in a
# shared folder stay readable by the proctor. A reinstall (the way to put the
# shipped files back before a session) keeps the folder's owner and mode as
# they were, so that nothing is left to do by hand after it; a first install
# closes the folder (0700). The account TAVREL_ACCOUNT names in the
# environment, when set, owns the folder and what the install writes there.
set(PROGRAMS_DIR bin)

# Every name the install writes in the folder, for the first step below.
file(GLOB_RECURSE shipped_names RELATIVE ${PROJECT_SOURCE_DIR}/data ${PROJECT_SOURCE_DIR}/data/*)
list(REMOVE_ITEM shipped_names CMakeLists.txt)
list(APPEND shipped_names Tavrel score Tallisk NOTE)

install(CODE "set(programs_dir \"${PROGRAMS_DIR}\")")
install(CODE "set(tavrel_names \"${shipped_names}\")")
install(CODE [[
  set(tavrel_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${programs_dir}")
  set(tavrel_owner "")
  set(tavrel_mode 700)
  if(IS_DIRECTORY "${tavrel_folder}")
    # A folder reached through a link is taken where it is.
    file(REAL_PATH "${tavrel_folder}" tavrel_folder)
    execute_process(COMMAND stat -c "%u:%g;%a" "${tavrel_folder}"
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(GET found 0 tavrel_owner)
    list(GET found 1 tavrel_mode)
    # The candidate's account may have put a link where the install writes,
    # to have root write elsewhere: while the install runs the folder is the
    # installer's and closed, and such a link is taken away, never followed.
    execute_process(COMMAND id -u OUTPUT_VARIABLE installer OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(installer STREQUAL "0")
      execute_process(COMMAND chown -h 0:0 "${tavrel_folder}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    execute_process(COMMAND chmod 700 "${tavrel_folder}" COMMAND_ERROR_IS_FATAL ANY)
    foreach(name IN LISTS tavrel_names)
      set(at "${tavrel_folder}")
      string(REPLACE "/" ";" parts "${name}")
      foreach(part IN LISTS parts)
        string(APPEND at "/${part}")
        if(IS_SYMLINK "${at}")
          message(STATUS "A link where the install writes, taken away: ${at}")
          file(REMOVE "${at}")
          break()
        endif()
      endforeach()
    endforeach()
  endif()
  # Checked before anything is written: a misspelt account fails the install
  # instead of leaving a folder the candidate cannot use.
  if(NOT "$ENV{TAVREL_ACCOUNT}" STREQUAL "")
    foreach(what u g)
      execute_process(COMMAND id -${what} "$ENV{TAVREL_ACCOUNT}" OUTPUT_VARIABLE id_${what}
                      OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
      if(failed)
        message(FATAL_ERROR "TAVREL_ACCOUNT: no account named $ENV{TAVREL_ACCOUNT}")
      endif()
    endforeach()
    set(tavrel_owner "${id_u}:${id_g}")
  endif()
]])

# The programs built for installing: without the scripted user and the test
# switches that the build tree's programs carry (apps/CMakeLists.txt).
foreach(program Tavrel score Tallisk)
  install(TARGETS ${program}_installed RUNTIME DESTINATION ${PROGRAMS_DIR})
endforeach()

# What ships beside the programs: everything under data/ but its CMakeLists.
# Each entry goes by itself: installing data/ whole would give the programs'
# folder the mode of a shipped folder (0755) for the time of the install.
file(GLOB shipped LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/data/*)
list(REMOVE_ITEM shipped ${PROJECT_SOURCE_DIR}/data/CMakeLists.txt)
foreach(entry IN LISTS shipped)
  if(IS_DIRECTORY ${entry})
    install(DIRECTORY ${entry} DESTINATION ${PROGRAMS_DIR})
  else()
    install(FILES ${entry} DESTINATION ${PROGRAMS_DIR})
  endif()
endforeach()
install(DIRECTORY DESTINATION ${PROGRAMS_DIR}/NOTE)

# The entry names the program by its absolute path, so it is written at
# install time, when the prefix (also one given by --prefix) is known.
install(CODE [[
  set(programs "${CMAKE_INSTALL_PREFIX}/${programs_dir}")
  set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/Tavrel.desktop")
  message(STATUS "Installing: ${entry}")
  file(WRITE "${entry}"
"[Desktop Entry]
Type=Application
Version=1.0
Name=Tavrel
Name[zh_TW]=聽打測驗系統
GenericName=Listening-and-typing test
GenericName[zh_TW]=聽打測驗
Comment=Timed listening-and-typing test of Traditional Chinese text
Comment[zh_TW]=限時的中文聽打測驗:聽錄音,打出聽到的文字
Exec=\"${programs}/Tavrel\"
Path=${programs}
Terminal=false
Categories=Education;
")
]])

# Last: the folder, and every file and folder the install wrote in it, go to
# the owner found or named (the link itself, never what a link points to:
# the folder is the candidate's), and the folder gets its mode back. Files
# keep their modes.
install(CODE [[
  set(tavrel_written "${tavrel_folder}" "${tavrel_folder}/NOTE")
  # The manifest names files without DESTDIR; their folders are not in it.
  set(installed_folder "${CMAKE_INSTALL_PREFIX}/${programs_dir}/")
  string(LENGTH "${installed_folder}" length)
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(FIND "${file}" "${installed_folder}" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    string(SUBSTRING "${file}" ${length} -1 inside)
    while(NOT inside STREQUAL "")
      list(APPEND tavrel_written "${tavrel_folder}/${inside}")
      get_filename_component(inside "${inside}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES tavrel_written)
  if(NOT tavrel_owner STREQUAL "")
    execute_process(COMMAND chown -h "${tavrel_owner}" ${tavrel_written} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND chmod "${tavrel_mode}" "${tavrel_folder}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND stat -c "%U:%G %a" "${tavrel_folder}" OUTPUT_VARIABLE now
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "Programs' folder: ${tavrel_folder} (owner and mode: ${now})")
  execute_process(COMMAND id -u OUTPUT_VARIABLE installer OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(now MATCHES "^root:" AND installer STREQUAL "0")
    message(WARNING "The programs' folder is root's: the candidate's account cannot write there. "
                    "Install again with the account named: TAVREL_ACCOUNT=<account>.")
  endif()
]])
