# Post-build step of the LV2 bundle: every audio port becomes one the host must connect.
#
# JUCE's LV2 manifest marks the inputs of a bus that is off by default (the sidechain)
# lv2:connectionOptional, but its run() copies from every audio input without a null check: a
# host that leaves such a port unconnected, as the flag allows, crashes the plug-in. Without the
# flag every conforming host connects the port (silence when it has nothing to route), and the
# plug-in ignores the sidechain as before. The control ports keep their flag: the wrapper checks
# them for null.
#
#   cmake -DTTL=<bundle>/dsp.ttl -P RequireAudioPorts.cmake

file(READ "${TTL}" text)
string(REPLACE "\t\tlv2:portProperty lv2:connectionOptional ;\n" "" required "${text}")
if(required STREQUAL text)
    message(FATAL_ERROR "${TTL}: no optional audio port found; the LV2 manifest format changed")
endif()
file(WRITE "${TTL}" "${required}")
