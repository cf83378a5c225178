# Copies the example folders into APP_FOLDER, each only where the working
# folder of that name (in any letter case) is absent or empty.
# Run with: cmake -DEXAMPLES=<examples dir> -DAPP_FOLDER=<app folder> -P install-examples.cmake
file(MAKE_DIRECTORY "${APP_FOLDER}")
file(GLOB app_entries LIST_DIRECTORIES true RELATIVE "${APP_FOLDER}" "${APP_FOLDER}/*")

foreach(folder Input ArticleTemplates IndexTemplates)
  # Names are found without regard to case: "input" is the Input folder.
  string(TOLOWER "${folder}" wanted)
  set(target "${APP_FOLDER}/${folder}")
  foreach(entry IN LISTS app_entries)
    string(TOLOWER "${entry}" lowered)
    if(lowered STREQUAL wanted)
      set(target "${APP_FOLDER}/${entry}")
      break()
    endif()
  endforeach()

  if(EXISTS "${target}" AND NOT IS_DIRECTORY "${target}")
    continue()
  endif()
  file(GLOB existing LIST_DIRECTORIES true "${target}/*" "${target}/.*")
  if(existing)
    continue()
  endif()
  file(GLOB examples "${EXAMPLES}/${folder}/*")
  file(MAKE_DIRECTORY "${target}")
  file(COPY ${examples} DESTINATION "${target}")
  message(STATUS "Example files put into ${target}")
endforeach()
