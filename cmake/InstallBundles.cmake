# `cmake --install build` puts the plug-in bundles where Linux hosts look for them: the user's
# ~/.vst3 and ~/.lv2, or, run as root, the system folders under the install prefix
# (/usr/local/lib/vst3, /usr/local/lib/lv2). The Standalone goes beside them when it was built.
set(ARDIX_BUNDLE_TARGETS)
foreach(format VST3 LV2)
    if(TARGET ArdixKey_${format})
        list(APPEND ARDIX_BUNDLE_TARGETS ArdixKey_${format})
    endif()
endforeach()

foreach(target IN LISTS ARDIX_BUNDLE_TARGETS)
    string(REPLACE "ArdixKey_" "" format ${target})
    string(TOLOWER ${format} folder)
    install(CODE "
        execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(uid STREQUAL \"0\")
            set(destination \"\${CMAKE_INSTALL_PREFIX}/lib/${folder}\")
        else()
            set(destination \"\$ENV{HOME}/.${folder}\")
        endif()
        file(INSTALL \"$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>\" DESTINATION \"\${destination}\" USE_SOURCE_PERMISSIONS)
    ")
endforeach()

# Programs go to ~/.local/bin (root: <prefix>/bin), each when it was built: the offline analyser
# and the link debugger, and the Standalone under a name one can type, `ardix-key`, with a desktop
# entry (~/.local/share/applications, root: <prefix>/share/applications) that starts it.
set(ARDIX_PROGRAMS)
foreach(tool ardix-key-analyse ardix-link)
    if(TARGET ${tool})
        list(APPEND ARDIX_PROGRAMS "$<TARGET_FILE:${tool}>")
    endif()
endforeach()
set(ARDIX_STANDALONE_FILE "")
if(TARGET ArdixKey_Standalone)
    set(ARDIX_STANDALONE_FILE "$<TARGET_GENEX_EVAL:ArdixKey_Standalone,$<TARGET_PROPERTY:ArdixKey_Standalone,JUCE_PLUGIN_ARTEFACT_FILE>>")
endif()

install(CODE "
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(uid STREQUAL \"0\")
        set(bin \"\${CMAKE_INSTALL_PREFIX}/bin\")
        set(applications \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
    else()
        set(bin \"\$ENV{HOME}/.local/bin\")
        set(applications \"\$ENV{HOME}/.local/share/applications\")
    endif()
    set(programs \"${ARDIX_PROGRAMS}\")
    foreach(program IN LISTS programs)
        if(EXISTS \"\${program}\")
            file(INSTALL \"\${program}\" DESTINATION \"\${bin}\" USE_SOURCE_PERMISSIONS)
        endif()
    endforeach()
    set(standalone \"${ARDIX_STANDALONE_FILE}\")
    if(standalone AND EXISTS \"\${standalone}\")
        file(INSTALL \"\${standalone}\" DESTINATION \"\${bin}\" RENAME ardix-key USE_SOURCE_PERMISSIONS)
        message(STATUS \"Installing: \${applications}/ardix-key.desktop\")
        file(WRITE \"\${applications}/ardix-key.desktop\"
\"[Desktop Entry]
Type=Application
Name=Ardix Key
Comment=Shows the key, chord, tuning and level of what it hears
Exec=\\\"\${bin}/ardix-key\\\"
Icon=audio-card
Terminal=false
Categories=AudioVideo;Audio;Music;
\")
    endif()
")
