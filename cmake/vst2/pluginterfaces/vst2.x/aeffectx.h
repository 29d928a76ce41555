// The VST 2.4 interface as the plug-in's VST2 wrapper and the host include it: the free header with the standard number
// of each name that it gives only a placeholder. That header numbers a name whose number it does not know as 100000 plus
// its line, and a flag as 0, so that a binary built on it answers at numbers that no host sends, and asks hosts at numbers
// that none knows. Each such name is moved aside before the header comes in, and given its number here; the host's tests
// look for any placeholder that is compiled into a binary all the same.
//
// JUCE includes this inside a namespace of its own, so it includes nothing else. Each name has the type of the free
// header's, as JUCE takes some of them as that type.

#pragma once

// The preprocessor swaps the name wherever the free header writes it, so the header's own constant
// becomes fstPlaceholder_audioMasterCloseWindow and the plain name is still unused when the
// include ends. Three places have to agree for each name: this line before the include, the #undef
// after it, and the definition further down. Without the #undef, the constant below would itself
// be declared under the moved name.
#define audioMasterCloseWindow fstPlaceholder_audioMasterCloseWindow
#define audioMasterOpenWindow fstPlaceholder_audioMasterOpenWindow
#define audioMasterSetIcon fstPlaceholder_audioMasterSetIcon
#define audioMasterUpdateDisplay fstPlaceholder_audioMasterUpdateDisplay
#define audioMasterGetParameterQuantization fstPlaceholder_audioMasterGetParameterQuantization
#define audioMasterGetNumAutomatableParameters fstPlaceholder_audioMasterGetNumAutomatableParameters
#define audioMasterGetAutomationState fstPlaceholder_audioMasterGetAutomationState
#define audioMasterGetInputLatency fstPlaceholder_audioMasterGetInputLatency
#define audioMasterGetOutputLatency fstPlaceholder_audioMasterGetOutputLatency
#define audioMasterGetDirectory fstPlaceholder_audioMasterGetDirectory
#define audioMasterGetLanguage fstPlaceholder_audioMasterGetLanguage
#define audioMasterGetOutputSpeakerArrangement fstPlaceholder_audioMasterGetOutputSpeakerArrangement
#define audioMasterOfflineGetCurrentMetaPass fstPlaceholder_audioMasterOfflineGetCurrentMetaPass
#define audioMasterOfflineGetCurrentPass fstPlaceholder_audioMasterOfflineGetCurrentPass
#define audioMasterOfflineRead fstPlaceholder_audioMasterOfflineRead
#define audioMasterOfflineStart fstPlaceholder_audioMasterOfflineStart
#define audioMasterOfflineWrite fstPlaceholder_audioMasterOfflineWrite
#define audioMasterGetNextPlug fstPlaceholder_audioMasterGetNextPlug
#define audioMasterGetPreviousPlug fstPlaceholder_audioMasterGetPreviousPlug
#define audioMasterIdle fstPlaceholder_audioMasterIdle
#define audioMasterNeedIdle fstPlaceholder_audioMasterNeedIdle
#define audioMasterIOChanged fstPlaceholder_audioMasterIOChanged
#define audioMasterPinConnected fstPlaceholder_audioMasterPinConnected
#define audioMasterSetOutputSampleRate fstPlaceholder_audioMasterSetOutputSampleRate
#define audioMasterSetTime fstPlaceholder_audioMasterSetTime
#define audioMasterWillReplaceOrAccumulate fstPlaceholder_audioMasterWillReplaceOrAccumulate
#define audioMasterVendorSpecific fstPlaceholder_audioMasterVendorSpecific
#define audioMasterOpenFileSelector fstPlaceholder_audioMasterOpenFileSelector
#define audioMasterCloseFileSelector fstPlaceholder_audioMasterCloseFileSelector
#define audioMasterEditFile fstPlaceholder_audioMasterEditFile
#define audioMasterGetChunkFile fstPlaceholder_audioMasterGetChunkFile
#define audioMasterGetInputSpeakerArrangement fstPlaceholder_audioMasterGetInputSpeakerArrangement
#define effKeysRequired fstPlaceholder_effKeysRequired
#define effEditDraw fstPlaceholder_effEditDraw
#define effEditMouse fstPlaceholder_effEditMouse
#define effEditSleep fstPlaceholder_effEditSleep
#define effEditTop fstPlaceholder_effEditTop
#define effGetNumMidiInputChannels fstPlaceholder_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels fstPlaceholder_effGetNumMidiOutputChannels
#define effSetBypass fstPlaceholder_effSetBypass
#define effGetTailSize fstPlaceholder_effGetTailSize
#define effConnectInput fstPlaceholder_effConnectInput
#define effConnectOutput fstPlaceholder_effConnectOutput
#define effIdle fstPlaceholder_effIdle
#define effBeginSetProgram fstPlaceholder_effBeginSetProgram
#define effEndSetProgram fstPlaceholder_effEndSetProgram
#define kSpeakerArrStereoSurround fstPlaceholder_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter fstPlaceholder_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide fstPlaceholder_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe fstPlaceholder_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine fstPlaceholder_kSpeakerArr30Cine
#define kSpeakerArr30Music fstPlaceholder_kSpeakerArr30Music
#define kSpeakerArr31Cine fstPlaceholder_kSpeakerArr31Cine
#define kSpeakerArr31Music fstPlaceholder_kSpeakerArr31Music
#define kSpeakerArr40Cine fstPlaceholder_kSpeakerArr40Cine
#define kSpeakerArr40Music fstPlaceholder_kSpeakerArr40Music
#define kSpeakerArr41Cine fstPlaceholder_kSpeakerArr41Cine
#define kSpeakerArr41Music fstPlaceholder_kSpeakerArr41Music
#define kSpeakerArr50 fstPlaceholder_kSpeakerArr50
#define kSpeakerArr51 fstPlaceholder_kSpeakerArr51
#define kSpeakerArr60Cine fstPlaceholder_kSpeakerArr60Cine
#define kSpeakerArr60Music fstPlaceholder_kSpeakerArr60Music
#define kSpeakerArr61Cine fstPlaceholder_kSpeakerArr61Cine
#define kSpeakerArr61Music fstPlaceholder_kSpeakerArr61Music
#define kSpeakerArr70Cine fstPlaceholder_kSpeakerArr70Cine
#define kSpeakerArr70Music fstPlaceholder_kSpeakerArr70Music
#define kSpeakerArr71Cine fstPlaceholder_kSpeakerArr71Cine
#define kSpeakerArr71Music fstPlaceholder_kSpeakerArr71Music
#define kSpeakerArr80Cine fstPlaceholder_kSpeakerArr80Cine
#define kSpeakerArr80Music fstPlaceholder_kSpeakerArr80Music
#define kSpeakerArr81Cine fstPlaceholder_kSpeakerArr81Cine
#define kSpeakerArr81Music fstPlaceholder_kSpeakerArr81Music
#define kSpeakerC fstPlaceholder_kSpeakerC
#define kSpeakerLfe fstPlaceholder_kSpeakerLfe
#define kSpeakerLs fstPlaceholder_kSpeakerLs
#define kSpeakerRs fstPlaceholder_kSpeakerRs
#define kSpeakerLc fstPlaceholder_kSpeakerLc
#define kSpeakerRc fstPlaceholder_kSpeakerRc
#define kSpeakerS fstPlaceholder_kSpeakerS
#define kSpeakerSl fstPlaceholder_kSpeakerSl
#define kSpeakerSr fstPlaceholder_kSpeakerSr
#define kSpeakerTm fstPlaceholder_kSpeakerTm
#define kSpeakerTfl fstPlaceholder_kSpeakerTfl
#define kSpeakerTfc fstPlaceholder_kSpeakerTfc
#define kSpeakerTfr fstPlaceholder_kSpeakerTfr
#define kSpeakerTrl fstPlaceholder_kSpeakerTrl
#define kSpeakerTrc fstPlaceholder_kSpeakerTrc
#define kSpeakerTrr fstPlaceholder_kSpeakerTrr
#define kSpeakerLfe2 fstPlaceholder_kSpeakerLfe2
#define kSpeakerUndefined fstPlaceholder_kSpeakerUndefined
// A flag left at 0 would fail silently: setting it with | changes no bit, and testing it with &
// gives 0 whatever the value holds. For example, 3 & 0 is 0 although both low bits of the 3 are
// set.
#define kVstAutomationReading fstPlaceholder_kVstAutomationReading
#define kVstAutomationWriting fstPlaceholder_kVstAutomationWriting
#define kVstAutomationUnsupported fstPlaceholder_kVstAutomationUnsupported
#define kVstPinIsActive fstPlaceholder_kVstPinIsActive
#define kVstPinUseSpeaker fstPlaceholder_kVstPinUseSpeaker
#define kVstPinIsStereo fstPlaceholder_kVstPinIsStereo
#define kVstSmpte239fps fstPlaceholder_kVstSmpte239fps
#define kVstSmpte24fps fstPlaceholder_kVstSmpte24fps
#define kVstSmpte249fps fstPlaceholder_kVstSmpte249fps
#define kVstSmpte25fps fstPlaceholder_kVstSmpte25fps
#define kVstSmpte2997dfps fstPlaceholder_kVstSmpte2997dfps
#define kVstSmpte2997fps fstPlaceholder_kVstSmpte2997fps
#define kVstSmpte30dfps fstPlaceholder_kVstSmpte30dfps
#define kVstSmpte30fps fstPlaceholder_kVstSmpte30fps
#define kVstSmpte599fps fstPlaceholder_kVstSmpte599fps
#define kVstSmpte60fps fstPlaceholder_kVstSmpte60fps
#define kVstSmpteFilm16mm fstPlaceholder_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm fstPlaceholder_kVstSmpteFilm35mm
#define kVstProcessLevelUser fstPlaceholder_kVstProcessLevelUser
#define kVstLangEnglish fstPlaceholder_kVstLangEnglish
// The only type in the list, where the others are constants. What the free header declares with
// the struct follows the new name, and its layout stays at hand as fstPlaceholder_VstTimeInfo for
// the check at the end.
#define VstTimeInfo fstPlaceholder_VstTimeInfo

// Has to be defined ahead of the include, as the header is read with the macros that stand at that
// point.
#define FST2VST 1 // the interface's own names for its types
#include <pluginterfaces/fst/fst.h>

#undef audioMasterCloseWindow
#undef audioMasterOpenWindow
#undef audioMasterSetIcon
#undef audioMasterUpdateDisplay
#undef audioMasterGetParameterQuantization
#undef audioMasterGetNumAutomatableParameters
#undef audioMasterGetAutomationState
#undef audioMasterGetInputLatency
#undef audioMasterGetOutputLatency
#undef audioMasterGetDirectory
#undef audioMasterGetLanguage
#undef audioMasterGetOutputSpeakerArrangement
#undef audioMasterOfflineGetCurrentMetaPass
#undef audioMasterOfflineGetCurrentPass
#undef audioMasterOfflineRead
#undef audioMasterOfflineStart
#undef audioMasterOfflineWrite
#undef audioMasterGetNextPlug
#undef audioMasterGetPreviousPlug
#undef audioMasterIdle
#undef audioMasterNeedIdle
#undef audioMasterIOChanged
#undef audioMasterPinConnected
#undef audioMasterSetOutputSampleRate
#undef audioMasterSetTime
#undef audioMasterWillReplaceOrAccumulate
#undef audioMasterVendorSpecific
#undef audioMasterOpenFileSelector
#undef audioMasterCloseFileSelector
#undef audioMasterEditFile
#undef audioMasterGetChunkFile
#undef audioMasterGetInputSpeakerArrangement
#undef effKeysRequired
#undef effEditDraw
#undef effEditMouse
#undef effEditSleep
#undef effEditTop
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef effSetBypass
#undef effGetTailSize
#undef effConnectInput
#undef effConnectOutput
#undef effIdle
#undef effBeginSetProgram
#undef effEndSetProgram
#undef kSpeakerArrStereoSurround
#undef kSpeakerArrStereoCenter
#undef kSpeakerArrStereoSide
#undef kSpeakerArrStereoCLfe
#undef kSpeakerArr30Cine
#undef kSpeakerArr30Music
#undef kSpeakerArr31Cine
#undef kSpeakerArr31Music
#undef kSpeakerArr40Cine
#undef kSpeakerArr40Music
#undef kSpeakerArr41Cine
#undef kSpeakerArr41Music
#undef kSpeakerArr50
#undef kSpeakerArr51
#undef kSpeakerArr60Cine
#undef kSpeakerArr60Music
#undef kSpeakerArr61Cine
#undef kSpeakerArr61Music
#undef kSpeakerArr70Cine
#undef kSpeakerArr70Music
#undef kSpeakerArr71Cine
#undef kSpeakerArr71Music
#undef kSpeakerArr80Cine
#undef kSpeakerArr80Music
#undef kSpeakerArr81Cine
#undef kSpeakerArr81Music
#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2
#undef kSpeakerUndefined
#undef kVstAutomationReading
#undef kVstAutomationWriting
#undef kVstAutomationUnsupported
#undef kVstPinIsActive
#undef kVstPinUseSpeaker
#undef kVstPinIsStereo
#undef kVstSmpte239fps
#undef kVstSmpte24fps
#undef kVstSmpte249fps
#undef kVstSmpte25fps
#undef kVstSmpte2997dfps
#undef kVstSmpte2997fps
#undef kVstSmpte30dfps
#undef kVstSmpte30fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstProcessLevelUser
#undef kVstLangEnglish
#undef VstTimeInfo

// The host's opcodes.
inline constexpr auto audioMasterIdle = AudioMasterOpcodesX (3);
// The cast gives the constant the free header's own type, so it fits wherever the header's opcodes
// of that type do. With inline, source files that include this in the same namespace share one
// constant instead of each having its own.
inline constexpr auto audioMasterPinConnected = AudioMasterOpcodesX (4);
// The numbers rise with gaps, here from 4 to 9 and then to 11. Only the names moved aside above
// get a constant, so a gap means that none of them has that number, not that the number is free to
// use.
inline constexpr auto audioMasterSetTime = AudioMasterOpcodesX (9);
inline constexpr auto audioMasterGetNumAutomatableParameters = AudioMasterOpcodesX (11);
inline constexpr auto audioMasterGetParameterQuantization = AudioMasterOpcodesX (12);
inline constexpr auto audioMasterIOChanged = AudioMasterOpcodesX (13);
inline constexpr auto audioMasterNeedIdle = AudioMasterOpcodesX (14);
inline constexpr auto audioMasterGetInputLatency = AudioMasterOpcodesX (18);
inline constexpr auto audioMasterGetOutputLatency = AudioMasterOpcodesX (19);
inline constexpr auto audioMasterGetPreviousPlug = AudioMasterOpcodesX (20);
// Previous comes before next, 20 and then 21, the reverse of their order in the list of renamed
// names. Only the number reaches the other binary, so a swap would compile and ask for the wrong
// neighbour.
inline constexpr auto audioMasterGetNextPlug = AudioMasterOpcodesX (21);
inline constexpr auto audioMasterWillReplaceOrAccumulate = AudioMasterOpcodesX (22);
inline constexpr auto audioMasterGetAutomationState = AudioMasterOpcodesX (24);
inline constexpr auto audioMasterOfflineStart = AudioMasterOpcodesX (25);
inline constexpr auto audioMasterOfflineRead = AudioMasterOpcodesX (26);
inline constexpr auto audioMasterOfflineWrite = AudioMasterOpcodesX (27);
inline constexpr auto audioMasterOfflineGetCurrentPass = AudioMasterOpcodesX (28);
inline constexpr auto audioMasterOfflineGetCurrentMetaPass = AudioMasterOpcodesX (29);
inline constexpr auto audioMasterSetOutputSampleRate = AudioMasterOpcodesX (30);
inline constexpr auto audioMasterGetOutputSpeakerArrangement = AudioMasterOpcodesX (31);
inline constexpr auto audioMasterVendorSpecific = AudioMasterOpcodesX (35);
inline constexpr auto audioMasterSetIcon = AudioMasterOpcodesX (36);
inline constexpr auto audioMasterGetLanguage = AudioMasterOpcodesX (38);
inline constexpr auto audioMasterOpenWindow = AudioMasterOpcodesX (39);
inline constexpr auto audioMasterCloseWindow = AudioMasterOpcodesX (40);
inline constexpr auto audioMasterGetDirectory = AudioMasterOpcodesX (41);
inline constexpr auto audioMasterUpdateDisplay = AudioMasterOpcodesX (42);
inline constexpr auto audioMasterOpenFileSelector = AudioMasterOpcodesX (45);
inline constexpr auto audioMasterCloseFileSelector = AudioMasterOpcodesX (46);
inline constexpr auto audioMasterEditFile = AudioMasterOpcodesX (47);
inline constexpr auto audioMasterGetChunkFile = AudioMasterOpcodesX (48);
// The input side has 49, far from the output side's 31, so neither can be worked out from the
// other. The latencies differ in this: there output, 19, directly follows input, 18.
inline constexpr auto audioMasterGetInputSpeakerArrangement = AudioMasterOpcodesX (49);

// The plug-in's opcodes.
inline constexpr auto effEditDraw = t_fstPluginOpcode (16);
inline constexpr auto effEditMouse = t_fstPluginOpcode (17);
// The two directions are numbered separately: 20 is effEditTop here and audioMasterGetPreviousPlug
// above. A number has a meaning only together with the side it is sent to, and the two types keep
// that visible in the code.
inline constexpr auto effEditTop = t_fstPluginOpcode (20);
inline constexpr auto effEditSleep = t_fstPluginOpcode (21);
inline constexpr auto effConnectInput = t_fstPluginOpcode (31);
inline constexpr auto effConnectOutput = t_fstPluginOpcode (32);
inline constexpr auto effSetBypass = t_fstPluginOpcode (44);
inline constexpr auto effGetTailSize = t_fstPluginOpcode (52);
inline constexpr auto effIdle = t_fstPluginOpcode (53);
inline constexpr auto effKeysRequired = t_fstPluginOpcode (57);
inline constexpr auto effBeginSetProgram = t_fstPluginOpcode (67);
inline constexpr auto effEndSetProgram = t_fstPluginOpcode (68);
inline constexpr auto effGetNumMidiInputChannels = t_fstPluginOpcode (78);
inline constexpr auto effGetNumMidiOutputChannels = t_fstPluginOpcode (79);

// Speaker arrangements, and the speakers in them.
inline constexpr auto kSpeakerArrStereoSurround = t_fstSpeakerArrangementType (2);
// The arrangements fill 2 to 27 without a gap. Each number is written out rather than counted, so
// moving or removing a line leaves the others as they are.
inline constexpr auto kSpeakerArrStereoCenter = t_fstSpeakerArrangementType (3);
inline constexpr auto kSpeakerArrStereoSide = t_fstSpeakerArrangementType (4);
inline constexpr auto kSpeakerArrStereoCLfe = t_fstSpeakerArrangementType (5);
inline constexpr auto kSpeakerArr30Cine = t_fstSpeakerArrangementType (6);
// A Music arrangement has the odd number after the even one of its Cine partner: 30 takes 6 and 7,
// 31 takes 8 and 9, 40 takes 10 and 11.
inline constexpr auto kSpeakerArr30Music = t_fstSpeakerArrangementType (7);
inline constexpr auto kSpeakerArr31Cine = t_fstSpeakerArrangementType (8);
inline constexpr auto kSpeakerArr31Music = t_fstSpeakerArrangementType (9);
inline constexpr auto kSpeakerArr40Cine = t_fstSpeakerArrangementType (10);
inline constexpr auto kSpeakerArr40Music = t_fstSpeakerArrangementType (11);
inline constexpr auto kSpeakerArr41Cine = t_fstSpeakerArrangementType (12);
inline constexpr auto kSpeakerArr41Music = t_fstSpeakerArrangementType (13);
// 50 and 51 have no Cine and Music pair, so they take one number each, and the pairs go on from
// 16. The step of four from 30Cine (6) to 40Cine (10) therefore does not carry on to 60Cine, which
// is 16 and not 18.
inline constexpr auto kSpeakerArr50 = t_fstSpeakerArrangementType (14);
inline constexpr auto kSpeakerArr51 = t_fstSpeakerArrangementType (15);
inline constexpr auto kSpeakerArr60Cine = t_fstSpeakerArrangementType (16);
inline constexpr auto kSpeakerArr60Music = t_fstSpeakerArrangementType (17);
inline constexpr auto kSpeakerArr61Cine = t_fstSpeakerArrangementType (18);
inline constexpr auto kSpeakerArr61Music = t_fstSpeakerArrangementType (19);
inline constexpr auto kSpeakerArr70Cine = t_fstSpeakerArrangementType (20);
inline constexpr auto kSpeakerArr70Music = t_fstSpeakerArrangementType (21);
inline constexpr auto kSpeakerArr71Cine = t_fstSpeakerArrangementType (22);
inline constexpr auto kSpeakerArr71Music = t_fstSpeakerArrangementType (23);
inline constexpr auto kSpeakerArr80Cine = t_fstSpeakerArrangementType (24);
inline constexpr auto kSpeakerArr80Music = t_fstSpeakerArrangementType (25);
inline constexpr auto kSpeakerArr81Cine = t_fstSpeakerArrangementType (26);
inline constexpr auto kSpeakerArr81Music = t_fstSpeakerArrangementType (27);

// The single speakers have a count of their own but share the arrangements' type, so the compiler
// cannot tell the two apart: 3 is kSpeakerC here and kSpeakerArrStereoCenter above. Which one is
// meant depends on the field that holds the number.
inline constexpr auto kSpeakerC = t_fstSpeakerArrangementType (3);
inline constexpr auto kSpeakerLfe = t_fstSpeakerArrangementType (4);
inline constexpr auto kSpeakerLs = t_fstSpeakerArrangementType (5);
inline constexpr auto kSpeakerRs = t_fstSpeakerArrangementType (6);
inline constexpr auto kSpeakerLc = t_fstSpeakerArrangementType (7);
inline constexpr auto kSpeakerRc = t_fstSpeakerArrangementType (8);
inline constexpr auto kSpeakerS = t_fstSpeakerArrangementType (9);
inline constexpr auto kSpeakerSl = t_fstSpeakerArrangementType (10);
inline constexpr auto kSpeakerSr = t_fstSpeakerArrangementType (11);
inline constexpr auto kSpeakerTm = t_fstSpeakerArrangementType (12);
inline constexpr auto kSpeakerTfl = t_fstSpeakerArrangementType (13);
inline constexpr auto kSpeakerTfc = t_fstSpeakerArrangementType (14);
inline constexpr auto kSpeakerTfr = t_fstSpeakerArrangementType (15);
inline constexpr auto kSpeakerTrl = t_fstSpeakerArrangementType (16);
inline constexpr auto kSpeakerTrc = t_fstSpeakerArrangementType (17);
inline constexpr auto kSpeakerTrr = t_fstSpeakerArrangementType (18);
inline constexpr auto kSpeakerLfe2 = t_fstSpeakerArrangementType (19);
// A constexpr cast to an enumeration without a fixed underlying type does not compile if the value
// lies outside the enumeration's range, so this one stays a plain int. C++ does not turn an int
// into an enumeration by itself, so a place that wants the header's type needs a cast.
inline constexpr int kSpeakerUndefined = 0x7fffffff; // beyond the range of the free header's type

// Flags of the time and of the pins, and the other constants.
inline constexpr int kVstAutomationWriting = 1 << 6;
// This is bit 7, or 128, next to 64 for writing. A host that does both sets 192, and each can
// still be tested alone.
inline constexpr int kVstAutomationReading = 1 << 7;

// The pin flags have to stay single, separate bits, or setting one would set another. An active
// stereo pin holds 1 | 2 = 3, and 3 & kVstPinUseSpeaker is 0. They start again at bit 0 because
// they are a set apart from the time's flags.
inline constexpr int kVstPinIsActive = 1 << 0;
inline constexpr int kVstPinIsStereo = 1 << 1;
inline constexpr int kVstPinUseSpeaker = 1 << 2;

// This and the next two are plain values, not bits. As this one is 0, it has to be compared with
// ==; a test with & would never be true.
inline constexpr int kVstAutomationUnsupported = 0;
inline constexpr int kVstProcessLevelUser = 1;
inline constexpr int kVstLangEnglish = 1;

// These are codes for smpteFrameRate in the struct below, not rates: 25 frames a second is code 1.
// As 24 has code 0, a struct cleared to zeros reads as 24 frames a second and not as a missing
// rate.
inline constexpr int kVstSmpte24fps = 0;
inline constexpr int kVstSmpte25fps = 1;
inline constexpr int kVstSmpte2997fps = 2;
inline constexpr int kVstSmpte30fps = 3;
inline constexpr int kVstSmpte2997dfps = 4;
inline constexpr int kVstSmpte30dfps = 5;
inline constexpr int kVstSmpteFilm16mm = 6;
inline constexpr int kVstSmpteFilm35mm = 7;
// The codes jump from 7 to 10, so 8 and 9 stand for no rate here. A table indexed by the code
// needs 14 slots for these 12 rates.
inline constexpr int kVstSmpte239fps = 10;
inline constexpr int kVstSmpte249fps = 11;
inline constexpr int kVstSmpte599fps = 12;
inline constexpr int kVstSmpte60fps = 13;

// The free header puts the frame rate and the offset after two fields of its own, past the end of what a host fills in.
struct VstTimeInfo
{
    // The order and types of the fields are the contract with the host, which fills the memory by
    // position and not by name. These eight doubles take bytes 0 to 63.
    double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
    // Six integers of 4 bytes follow from byte 64 and end at 88, a multiple of 8, so no padding is
    // added. smpteFrameRate is the fourth, at 64 + 3 * 4 = 76, and flags the sixth, at 64 + 5 * 4
    // = 84.
    VstInt32 timeSigNumerator, timeSigDenominator, smpteOffset, smpteFrameRate, samplesToNextClock, flags;
};

// Stops the build if the size or these places change. The last check holds flags to its place in
// the free header's struct, so either type finds the same bytes. Only places are compared, not
// meanings: two doubles swapped would still pass, so their order needs care. The compiler's
// builtin is used because offsetof needs a standard header, and none can be included inside JUCE's
// namespace.
static_assert (sizeof (VstTimeInfo) == 88 && __builtin_offsetof (VstTimeInfo, smpteFrameRate) == 76
               && __builtin_offsetof (VstTimeInfo, flags) == __builtin_offsetof (fstPlaceholder_VstTimeInfo, flags));
