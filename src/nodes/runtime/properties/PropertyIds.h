#pragma once

#include <juce_core/juce_core.h>

/** The names in a network's value tree, and the flags of the NodePropertyRegistry. */
namespace nodalis::PropertyIds
{
inline const juce::Identifier Network { "Network" };
inline const juce::Identifier Node { "Node" };
inline const juce::Identifier Nodes { "Nodes" };
inline const juce::Identifier NodeColour { "NodeColour" };
inline const juce::Identifier Comment { "Comment" };
inline const juce::Identifier Parameter { "Parameter" };
inline const juce::Identifier Parameters { "Parameters" };
inline const juce::Identifier Connections { "Connections" };
inline const juce::Identifier Connection { "Connection" };
inline const juce::Identifier Properties { "Properties" };
inline const juce::Identifier Property { "Property" };
inline const juce::Identifier StepSize { "StepSize" };
inline const juce::Identifier MidPoint { "MidPoint" };
inline const juce::Identifier Inverted { "Inverted" };
inline const juce::Identifier Bookmark { "Bookmark" };
inline const juce::Identifier Bookmarks { "Bookmarks" };
inline const juce::Identifier MinValue { "MinValue" };
inline const juce::Identifier MaxValue { "MaxValue" };
inline const juce::Identifier UpperLimit { "UpperLimit" };
inline const juce::Identifier SkewFactor { "SkewFactor" };
inline const juce::Identifier ShowParameters { "ShowParameters" };
inline const juce::Identifier ShowClones { "ShowClones" };
inline const juce::Identifier DisplayedClones { "DisplayedClones" };
inline const juce::Identifier Bypassed { "Bypassed" };
inline const juce::Identifier Debug { "Debug" };
inline const juce::Identifier NumParameters { "NumParameters" };
inline const juce::Identifier Value { "Value" };
inline const juce::Identifier ID { "ID" };
inline const juce::Identifier Index { "Index" };
inline const juce::Identifier NodeId { "NodeId" };
inline const juce::Identifier NumClones { "NumClones" };
inline const juce::Identifier ParameterId { "ParameterId" };
inline const juce::Identifier Type { "Type" };
inline const juce::Identifier Folded { "Folded" };
inline const juce::Identifier FactoryPath { "FactoryPath" };
inline const juce::Identifier Frozen { "Frozen" };
inline const juce::Identifier EmbeddedData { "EmbeddedData" };
inline const juce::Identifier SwitchTargets { "SwitchTargets" };
inline const juce::Identifier SwitchTarget { "SwitchTarget" };
inline const juce::Identifier ModulationTargets { "ModulationTargets" };
inline const juce::Identifier ModulationTarget { "ModulationTarget" };
inline const juce::Identifier Automated { "Automated" };
inline const juce::Identifier SmoothingTime { "SmoothingTime" };
inline const juce::Identifier ModulationChain { "ModulationChain" };
inline const juce::Identifier SplitSignal { "SplitSignal" };
inline const juce::Identifier ValueTarget { "ValueTarget" };
inline const juce::Identifier Expression { "Expression" };
inline const juce::Identifier Callback { "Callback" };
inline const juce::Identifier undefined { "undefined" };
inline const juce::Identifier FillMode { "FillMode" };
inline const juce::Identifier AddToSignal { "AddToSignal" };
inline const juce::Identifier UseFreqDomain { "UseFreqDomain" };
inline const juce::Identifier IsVertical { "IsVertical" };
inline const juce::Identifier ResetValue { "ResetValue" };
inline const juce::Identifier UseResetValue { "UseResetValue" };
inline const juce::Identifier RoutingMatrix { "RoutingMatrix" };
inline const juce::Identifier SampleIndex { "SampleIndex" };
inline const juce::Identifier File { "File" };
inline const juce::Identifier PublicComponent { "PublicComponent" };
inline const juce::Identifier Code { "Code" };
inline const juce::Identifier ComplexData { "ComplexData" };
inline const juce::Identifier Table { "Table" };
inline const juce::Identifier SliderPack { "SliderPack" };
inline const juce::Identifier AudioFile { "AudioFile" };
inline const juce::Identifier CodeLibrary { "CodeLibrary" };
inline const juce::Identifier ClassId { "ClassId" };
inline const juce::Identifier AllowSubBlocks { "AllowSubBlocks" };
inline const juce::Identifier Mode { "Mode" };
inline const juce::Identifier Model { "Model" };
inline const juce::Identifier BlockSize { "BlockSize" };
inline const juce::Identifier IsPolyphonic { "IsPolyphonic" };
inline const juce::Identifier UseRingBuffer { "UseRingBuffer" };
inline const juce::Identifier IsProcessingVexaEvent { "IsProcessingVexaEvent" };
inline const juce::Identifier IsControlNode { "IsControlNode" };
inline const juce::Identifier HasModeTemplateArgument { "HasModeTemplateArgument" };
inline const juce::Identifier ModeNamespaces { "ModeNamespaces" };
inline const juce::Identifier IsOptionalPlyxNode { "IsOptionalPlyxNode" };
inline const juce::Identifier TemplateArgumentIsPolyphonic { "TemplateArgumentIsPolyphonic" };
inline const juce::Identifier IsCloneCableNode { "IsCloneCableNode" };
inline const juce::Identifier IsRoutingNode { "IsRoutingNode" };
inline const juce::Identifier IsFixRuntimeTarget { "IsFixRuntimeTarget" };
inline const juce::Identifier IsDynamicRuntimeTarget { "IsDynamicRuntimeTarget" };
inline const juce::Identifier IsPublicMod { "IsPublicMod" };
inline const juce::Identifier UseUnnormalisedModulation { "UseUnnormalisedModulation" };
inline const juce::Identifier AllowPolyphonic { "AllowPolyphonic" };
inline const juce::Identifier AllowCompilation { "AllowCompilation" };
inline const juce::Identifier UncompileableNode { "UncompileableNode" };
inline const juce::Identifier CompileChannelAmount { "CompileChannelAmount" };
inline const juce::Identifier HasTail { "HasTail" };
inline const juce::Identifier SourceId { "SourceId" };
inline const juce::Identifier SuspendOnSilence { "SuspendOnSilence" };

namespace Helpers
{
/** What a property of the node graph holds until it is given a value. Void for the ids that have no default. */
juce::var getDefaultValue (const juce::Identifier&);
} // namespace Helpers
} // namespace nodalis::PropertyIds
