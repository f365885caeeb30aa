# Delay-loaded system DLLs. Loading a DLL at process start costs Wine and Windows time before
# the first window; the DLLs that only later steps use (downloading, shell operations, the
# network card's address, COM automation types) are loaded at their first call instead. The
# common controls (8 to 17 ms under Wine) are loaded by the first paint manager on a short-lived
# thread, beside the first window.
# zv_delay_import(<name> <dll>) makes the target zv_delay_<name>: an import library with the same
# functions as the toolchain's lib<name>.a whose calls load the DLL on first use. Link it in
# place of <name>. Only functions are delay-loaded; these DLLs export no data that we use.
# The setup program runs as administrator from a folder others can write: every DLL it links that
# is not one of Windows' KnownDLLs is delay-loaded, so that it loads by name only after WinMain has
# limited the search to the system folder (RestrictDllSearch), never from the program's folder.
function(zv_delay_import name dll)
  set(target zv_delay_${name})
  if(TARGET ${target})
    return()
  endif()
  string(REGEX REPLACE "-g\\+\\+(-posix)?$" "" triple_tool ${CMAKE_CXX_COMPILER})
  set(nm ${triple_tool}-nm)
  set(dlltool ${triple_tool}-dlltool)
  find_library(import_lib NAMES lib${name}.a ${name} PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_CACHE REQUIRED)
  # 64-bit: "__imp_Name"; 32-bit: "__imp__Name@N", whose import name drops the decoration.
  set(prefix "__imp_")
  set(kill_at "")
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(prefix "__imp__")
    set(kill_at --kill-at)
  endif()
  execute_process(COMMAND ${nm} ${import_lib} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL " I ${prefix}[A-Za-z0-9_@?]+" imports "${symbols}")
  set(def "LIBRARY ${dll}\nEXPORTS\n")
  foreach(entry ${imports})
    string(REGEX REPLACE "^ I ${prefix}" "" function "${entry}")
    string(APPEND def "${function}\n")
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/delay)
  # Made again only when its exports changed: a library rewritten at every configure relinks
  # every program that uses it.
  set(lib ${dir}/lib${name}_delay.a)
  set(old_def "")
  if(EXISTS ${dir}/${name}.def)
    file(READ ${dir}/${name}.def old_def)
  endif()
  if(NOT EXISTS ${lib} OR NOT old_def STREQUAL def)
    # The list is kept only beside a library made from it.
    file(WRITE ${dir}/${name}.def.new "${def}")
    execute_process(COMMAND ${dlltool} ${kill_at} --input-def ${dir}/${name}.def.new --dllname ${dll}
                            --output-delaylib ${lib}.new
                    COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${lib}.new ${lib})
    file(RENAME ${dir}/${name}.def.new ${dir}/${name}.def)
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${lib})
endfunction()

zv_delay_import(shell32 shell32.dll)
zv_delay_import(oleaut32 oleaut32.dll)
zv_delay_import(ws2_32 ws2_32.dll)
zv_delay_import(iphlpapi iphlpapi.dll)
zv_delay_import(urlmon urlmon.dll)
zv_delay_import(userenv userenv.dll)
zv_delay_import(wininet wininet.dll)
zv_delay_import(wintrust wintrust.dll)
zv_delay_import(crypt32 crypt32.dll)
zv_delay_import(comctl32 comctl32.dll)
zv_delay_import(gdiplus gdiplus.dll)
zv_delay_import(msimg32 msimg32.dll)
zv_delay_import(winmm winmm.dll)
# A KnownDLL on Windows; under Wine it brings in shcore by name at process start.
zv_delay_import(shlwapi shlwapi.dll)
