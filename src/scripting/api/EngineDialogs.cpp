/*
 * Registers the engine methods that deal with the user: overlay messages, prompts, web links, the
 * clipboard and key colours, and one that decodes a value tree to XML text. Prompts are posted to
 * the message thread, so the script goes on at once and a yes or no answer comes back later
 * through its callback. Overlay messages go straight to the controller instead.
 */
#include "base/async/Prompts.h"
#include "base/files/Decoding.h"
#include "base/platform/Platform.h"
#include "base/valuetree/Conversions.h"
#include "compression/zstd/ZCompressor.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/MainController.h"
#include "scripting/api/Engine.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa::ScriptingApi
{
namespace
{
/** Runs on the message thread, with the prompts of the script's controller, if the script is still there. */
template <typename Function>
void askOnMessageThread (ScriptHost* owner, Function&& function)
{
    // The host is held weakly because the script may be deleted before the message is handled; the
    // cast then gives null and the function is dropped. The function runs after the caller has
    // returned, so it must capture its values by copy.
    juce::MessageManager::callAsync (
        [host = juce::WeakReference<ScriptHost> (owner), function = std::forward<Function> (function)]
        {
            if (auto* processor = dynamic_cast<JavascriptProcessor*> (host.get()))
                function (processor->getScriptController().getPrompts());
        });
}

// Any number outside 0 to 3 gives a plain box rather than an error.
Prompts::Severity toSeverity (int type)
{
    switch (type)
    {
        case 0: return Prompts::Severity::Info;
        case 1: return Prompts::Severity::Warning;
        case 2: return Prompts::Severity::Question;
        case 3: return Prompts::Severity::Error;
        default: return Prompts::Severity::Plain;
    }
}

/** Only web and mail addresses are opened, and never through a shell: anything else could run a program. */
void openWebsite (Engine& engine, const juce::String& text)
{
    const juce::URL url (text.trim());
    auto address = url.toString (true);

    // A text with an @ and no colon is taken for a bare mail address. A web address that contains
    // an @ has a colon after its scheme, so it is left alone.
    if (address.containsChar ('@') && ! address.containsChar (':'))
        address = "mailto:" + address;

    // Tested after the mail prefix is added, so bare mail addresses pass. A web address without
    // its scheme is refused, and the case of the scheme does not matter.
    const auto isLink =
        address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("mailto:");

    if (url.toString (false).isEmpty() || ! isLink)
        return engine.reportSoftError ("not a valid URL");

    // The address is copied into the callback, which runs 300 ms later, when this function has
    // long returned; the engine is not captured, so it need not live that long.
    juce::Timer::callAfterDelay (300, [address] { platform::openLink (address); });
}

// Tries three readings in turn: the tree's own Base64 form, then the decoded bytes as zstd data,
// then the same bytes as an uncompressed tree. A text that fits none gives an empty string.
juce::String decodeBase64ValueTree (const juce::String& text)
{
    auto tree = ValueTreeConversions::valueTreeFromBase64 (text);

    if (! tree.isValid())
    {
        if (const auto bytes = decodeBase64 (text))
        {
            zstd::ZCompressor<> compressor;

            // Only a failed expansion leads to the plain reading, so compressed bytes are never
            // read as a bare tree once they have expanded.
            if (compressor.expandToValueTree (*bytes, tree).failed())
                tree = readValueTree (*bytes);
        }
    }

    const auto xml = tree.isValid() ? tree.createXml() : nullptr;

    if (xml == nullptr)
        return {};

    auto format = juce::XmlElement::TextFormat();
    // JUCE ends lines with a carriage return and a line feed by default; scripts get the line feed
    // alone.
    format.newLineChars = "\n";
    return xml->toString (format);
}
} // namespace

void Engine::addDialogMethods()
{
    // A colour is written as 0xAARRGGBB, which is past the range of an int; a negative int means the same bits.
    addMethod ("setKeyColour", [] (Engine& engine, int key, juce::int64 colour)
               { engine.controller.getKeyboardState().setColourOfKey (key, juce::Colour ((juce::uint32) colour)); });

    addMethod ("showErrorMessage",
               [] (Engine& engine, const juce::String& message, bool isCritical)
               {
                   // Both cases show the script's own message; the flag only chooses which kind of
                   // overlay state it is sent under.
                   engine.controller.sendOverlayMessage (isCritical ? OverlayMessageBroadcaster::CriticalCustomErrorMessage
                                                                    : OverlayMessageBroadcaster::CustomErrorMessage,
                                                         message);
               });

    addMethod ("showMessage", [] (Engine& engine, const juce::String& message)
               { engine.controller.sendOverlayMessage (OverlayMessageBroadcaster::CustomInformation, message); });

    // Nothing reads it back; it is kept for the keyboards that may.
    addMethod ("setLowestKeyToDisplay", [] (Engine& engine, int key) { engine.controller.getKeyboardState().setLowestKey (key); });

    addMethod<&openWebsite> ("openWebsite");

    addMethod ("showYesNoWindow",
               [] (Engine& engine, const juce::String& title, const juce::String& message, const juce::var& callback)
               {
                   WeakCallbackHolder holder (engine.getScriptHost(), &engine, callback, 1);
                   // The callback is often a function written in the call itself, which nothing
                   // else need refer to. Without a strong hold it could be gone before the user
                   // answers.
                   holder.holdCallableStrongly();

                   askOnMessageThread (engine.getScriptHost(),
                                       [title, message, holder] (Prompts& prompts) {
                                           // The holder is copied into each of the two nested
                                           // lambdas, so the callback lasts until the answer
                                           // arrives, well after the script's call has ended. It
                                           // gets one argument, true if the user agreed.
                                           prompts.askQuestion (title, message, Prompts::Severity::Question,
                                                                [holder] (bool agreed) { holder.callWithBool (agreed); });
                                       });
               });

    // Takes no callback, so the script does not learn when the box is closed.
    addMethod ("showMessageBox",
               [] (Engine& engine, const juce::String& title, const juce::String& message, int type)
               {
                   askOnMessageThread (engine.getScriptHost(), [title, message, type] (Prompts& prompts)
                                       { prompts.showMessage (title, message, toSeverity (type)); });
               });

    addMethod ("getClipboardContent", [] { return juce::SystemClipboard::getTextFromClipboard(); });
    addMethod ("copyToClipboard", [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); });
    addMethod<&decodeBase64ValueTree> ("decodeBase64ValueTree");
}
} // namespace vexa::ScriptingApi
