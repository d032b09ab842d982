#pragma once

// The IDs of the host parameters and of the saved-state properties. Hosts keep them in their
// projects and automation: they never change.

namespace merok::ids
{

// Host parameters
constexpr const char* voiceHz = "voix_hz";
constexpr const char* bypass = "bypass";
constexpr const char* duck = "duck";
constexpr const char* duckDepth = "duck_depth";
constexpr const char* premasterOn = "pm_on";
constexpr const char* premasterTail = "pm_queue";
constexpr const char* premasterTailLength = "pm_qlen";
constexpr const char* premasterSparkle = "pm_eclat";

// Properties of the state tree
constexpr const char* linkName = "link_name";
constexpr const char* uiZoom = "uiZoom";
constexpr const char* splashDone = "splash_done";

} // namespace merok::ids
