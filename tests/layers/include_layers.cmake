# Reads the #include lines of the program's sources and fails when a file includes one from a layer
# above its own. Run as: cmake -DROOT=<checkout> -P include_layers.cmake
#
# The layers, low to high: base (utilities that know nothing of the election) < election (its
# model and the store's interface) < the two stores, folder_store and server_store, which know
# nothing of each other < stores (what needs both) < ui < the pages (setup, voting, results) <
# shell < src/main.cpp. The tools sit on top, each with its own edges. A folder that is in no layer
# fails too, so that a new one is placed before anything includes it.

if(NOT ROOT)
    message(FATAL_ERROR "include_layers: ROOT is not set")
endif()

# What each layer may include besides itself.
set(allowed_base "")
set(allowed_election base)
set(allowed_folder_store base election)
set(allowed_server_store base election)
set(allowed_stores base election folder_store server_store)
set(data_layers base election folder_store server_store stores)
# The windows and the pages know the election only through the store's interface: which store
# counts is the shell's choice alone.
set(model_layers base election)
set(allowed_ui ${model_layers})
# The setup pages size their name warnings by the ballot's and the results page's widths, and give
# the ballot page the lists they store.
set(allowed_setup ${model_layers} ui voting results)
set(allowed_voting ${model_layers} ui)
set(allowed_results ${model_layers} ui)
set(allowed_shell ${data_layers} ui)
set(allowed_program ${data_layers} ui setup voting results shell)
# urna-operator warns of names shown smaller by the setup pages' rule; urna-screens builds and shows
# the ten windows as the program does.
set(allowed_urna-operator ${data_layers} ui setup)
set(allowed_screens ${data_layers} ui setup voting results shell)

# Files with edges of their own, in place of their layer's: the shell includes the pages only where
# it builds the ten windows.
set(allowed_file_src/shell/kiosk.cpp ${data_layers} ui setup voting results)

set(source_layers ${data_layers} ui setup voting results shell)

# The layer of a file by its path under ROOT; empty when it is in none.
function(layer_of_file path out)
    set(layer "")
    if(path STREQUAL "src/main.cpp")
        set(layer program)
    elseif(path MATCHES "^src/([^/]+)/")
        list(FIND source_layers "${CMAKE_MATCH_1}" at)
        if(at GREATER -1)
            set(layer "${CMAKE_MATCH_1}")
        endif()
    elseif(path MATCHES "^tools/([^/]+)/")
        if(DEFINED "allowed_${CMAKE_MATCH_1}")
            set(layer "${CMAKE_MATCH_1}")
        endif()
    endif()
    set(${out} "${layer}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" LIST_DIRECTORIES false
     "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp")
list(SORT sources)
if(NOT sources)
    message(FATAL_ERROR "include_layers: no sources under ${ROOT}")
endif()

set(faults "")
foreach(path IN LISTS sources)
    layer_of_file("${path}" from)
    if(from STREQUAL "")
        list(APPEND faults "${path} is in no layer")
        continue()
    endif()
    file(STRINGS "${ROOT}/${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "include[ \t]*([\"<])([^\">]+)[\">]")
            continue()
        endif()
        set(quoted "${CMAKE_MATCH_1}")
        set(included "${CMAKE_MATCH_2}")
        if(NOT included MATCHES "^([^/]+)/")
            continue()  # beside the including file, or a system header
        endif()
        set(to "${CMAKE_MATCH_1}")
        list(FIND source_layers "${to}" at)
        if(at EQUAL -1)
            if(quoted STREQUAL "\"")
                list(APPEND faults "${path} includes ${included}, which is in no layer")
            endif()
            continue()  # <QtWidgets/...> and the like
        endif()
        if(to STREQUAL from)
            continue()
        endif()
        if(DEFINED "allowed_file_${path}")
            list(FIND "allowed_file_${path}" "${to}" at)
        else()
            list(FIND allowed_${from} "${to}" at)
        endif()
        if(at EQUAL -1)
            list(APPEND faults "${path} (${from}) includes ${included} (${to})")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " listed)
    message(FATAL_ERROR "Includes that run against the layers:\n  ${listed}")
endif()
list(LENGTH sources checked)
message(STATUS "include_layers: ${checked} files, every include runs down")
