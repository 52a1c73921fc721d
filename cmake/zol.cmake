# The sources under src/ build warning-free: a warning there fails the build (switch off
# with -DZOL_WERROR=OFF when trying a newer compiler).
option(ZOL_WERROR "Treat warnings in src/ as errors" ON)
set(ZOL_SRC_WARNINGS -Wall -Wextra)
if(ZOL_WERROR)
  list(APPEND ZOL_SRC_WARNINGS -Werror)
endif()

# Batches: each target compiles its sources eight to a unit, so the headers and inline code
# they share are parsed and generated once per batch rather than once per source; a cold
# build takes about a third of the time. -DZOL_UNITY=OFF builds each source alone (the
# check that every source includes what it uses is scripts/check-includes).
option(ZOL_UNITY "Compile each target's sources in batches" ON)
function(zol_batch target)
  if(ZOL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# Precompiled headers: each kind of target (logic library, window library, logic test, window
# test) shares one, built once in a target of its own with the same flags as its users, so a
# cold build parses Qt's headers four times instead of in every source.
option(ZOL_PCH "Precompile the Qt and standard headers most sources include" ON)
set(ZOL_PCH_LOGIC ${PROJECT_SOURCE_DIR}/cmake/zolPch.h)
set(ZOL_PCH_UI ${ZOL_PCH_LOGIC} ${PROJECT_SOURCE_DIR}/cmake/zolPchUi.h)

# zol_pch_target(<name> <headers> OPTIONS <options> LIBS <targets>): an object library that
# only builds the precompiled header <headers> with the given compile options and the usage
# requirements (definitions, include folders) of LIBS.
function(zol_pch_target name)
  cmake_parse_arguments(Z "" "" "HEADERS;OPTIONS;LIBS" ${ARGN})
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Holds the precompiled header of its kind of target.\n")
  endif()
  add_library(${name} OBJECT ${stub})
  target_link_libraries(${name} PRIVATE ${Z_LIBS})
  target_compile_options(${name} PRIVATE ${Z_OPTIONS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(${name} PRIVATE ${Z_HEADERS})
endfunction()

# zol_use_pch(<target> <pch target>): <target> reuses the precompiled header of <pch target>.
function(zol_use_pch target pch)
  if(ZOL_PCH)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${pch})
  endif()
endfunction()

if(ZOL_PCH)
  zol_pch_target(zol_pch_logic HEADERS ${ZOL_PCH_LOGIC} OPTIONS ${ZOL_SRC_WARNINGS}
                 LIBS Qt6::Core Qt6::Sql Qt6::Network)
  if(NOT ZOL_NO_UI)
    zol_pch_target(zol_pch_ui HEADERS ${ZOL_PCH_UI} OPTIONS ${ZOL_SRC_WARNINGS}
                   LIBS Qt6::Core Qt6::Sql Qt6::Network Qt6::Widgets Qt6::Gui Qt6::PrintSupport)
  endif()
endif()

# zol_add_folder(<name> [QT <components>] [DEPS <targets>] [LIBS <targets>])
# Builds src/<name>/*.cpp into zol_<name> (Qt Core/Sql/Network only) and, when
# src/<name>/ui holds sources, src/<name>/ui/*.cpp into zol_<name>_ui (adds Widgets,
# Gui, PrintSupport). A folder with no sources yet becomes an INTERFACE library so
# that later modules drop in without touching this file.
function(zol_add_folder name)
  cmake_parse_arguments(Z "" "" "QT;DEPS;LIBS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(core_deps Qt6::Core Qt6::Sql Qt6::Network ${Z_DEPS} ${Z_LIBS})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  if(srcs)
    add_library(zol_${name} STATIC ${srcs} ${hdrs})
    target_include_directories(zol_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zol_${name} PUBLIC ${core_deps})
    target_compile_options(zol_${name} PRIVATE ${ZOL_SRC_WARNINGS})
    zol_use_pch(zol_${name} zol_pch_logic)
    zol_batch(zol_${name})
  else()
    add_library(zol_${name} INTERFACE)
    target_include_directories(zol_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zol_${name} INTERFACE ${core_deps})
  endif()
  if(ZOL_NO_UI)
    return()
  endif()
  file(GLOB uisrcs CONFIGURE_DEPENDS ${dir}/ui/*.cpp)
  file(GLOB uihdrs CONFIGURE_DEPENDS ${dir}/ui/*.h)
  set(ui_deps zol_${name} Qt6::Widgets Qt6::Gui Qt6::PrintSupport)
  foreach(d ${Z_DEPS})
    if(TARGET ${d}_ui)
      list(APPEND ui_deps ${d}_ui)
    endif()
  endforeach()
  if(uisrcs)
    add_library(zol_${name}_ui STATIC ${uisrcs} ${uihdrs})
    target_link_libraries(zol_${name}_ui PUBLIC ${ui_deps})
    target_compile_options(zol_${name}_ui PRIVATE ${ZOL_SRC_WARNINGS})
    zol_use_pch(zol_${name}_ui zol_pch_ui)
    zol_batch(zol_${name}_ui)
  else()
    add_library(zol_${name}_ui INTERFACE)
    target_link_libraries(zol_${name}_ui INTERFACE ${ui_deps})
  endif()
endfunction()
