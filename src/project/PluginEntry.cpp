#include "frontend/FrontendProcessor.h"
#include "project/Halvane.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new vexa::FrontendProcessor (project::describeProduct()); }
