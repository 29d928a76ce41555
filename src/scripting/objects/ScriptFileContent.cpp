#include "scripting/objects/ScriptFile.h"

#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"
#include "base/values/Json.h"
#include "base/valuetree/Conversions.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vexa::ScriptingObjects
{
namespace
{
using File = ScriptFile;

/** The key is the text's first bytes, as many as it has characters, at most 72. The cipher has no empty key. Stored
    files depend on this: it hides a file from casual readers, and is no encryption to rely on.
*/
std::optional<juce::BlowFish> makeCipher (const juce::String& key)
{
    const auto numBytes = std::min ({ (size_t) key.length(), (size_t) 72, key.getNumBytesAsUTF8() });

    if (numBytes == 0)
        return std::nullopt;

    return juce::BlowFish (key.toRawUTF8(), (int) numBytes);
}

/** Nothing for a value too deep to write, such as one that holds itself: the write then fails without a script error. */
std::optional<juce::String> toJsonText (const juce::var& data, bool allOnOneLine = false)
{
    try
    {
        return toJson (data, allOnOneLine);
    }
    catch (const juce::String&)
    {
        return std::nullopt;
    }
}
} // namespace

void ScriptFile::addContentMethods()
{
    addMethod ("loadAsString", [] (File& f) { return f.location.existsAsFile() ? f.location.loadFileAsString() : juce::String(); });
    addMethod<&File::writeText> ("writeString");

    addMethod ("loadAsObject",
               [] (File& f)
               {
                   const auto value = parseJson (f.location.loadFileAsString());
                   return value.isObject() ? value : juce::var::undefined();
               });

    addMethod ("writeObject",
               [] (File& f, const juce::var& data)
               {
                   const auto text = toJsonText (data);
                   return text && f.writeText (*text);
               });
    addMethod<&File::writeEncryptedObject> ("writeEncryptedObject");
    addMethod<&File::loadEncryptedObject> ("loadEncryptedObject");
    addMethod<&File::loadFromXmlFile> ("loadFromXmlFile");
    addMethod<&File::writeAsXmlFile> ("writeAsXmlFile");
    addMethod<&File::getHash> ("getHash");
}

bool ScriptFile::writeText (const juce::String& text) const
{
    return ! location.isDirectory() && location.getParentDirectory().isDirectory()
           && replaceFileWithText (location, text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n')).wasOk();
}

bool ScriptFile::writeEncryptedObject (const juce::var& data, const juce::String& key) const
{
    const auto cipher = makeCipher (key);

    if (! cipher)
        return false;

    const auto json = toJsonText (data, true);

    if (! json)
        return false;

    const auto& text = *json;
    juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    cipher->encrypt (block);
    return writeText (block.toBase64Encoding());
}

juce::var ScriptFile::loadEncryptedObject (const juce::String& key) const
{
    const auto cipher = makeCipher (key);

    if (! cipher || ! location.existsAsFile())
        return juce::var::undefined();

    auto block = decodeBase64 (location.loadFileAsString().trim());

    if (! block || block->getSize() % 8 != 0)
        return juce::var::undefined();

    // With the wrong key the padding rarely checks out; the whole block is read then, and the parse fails.
    const auto size = cipher->decrypt (block->getData(), block->getSize());
    const auto length = size >= 0 ? (size_t) size : block->getSize();
    const auto text = decodeUtf8 (block->getData(), length);
    const auto value = text ? parseJson (*text) : juce::var();
    return value.isObject() ? value : juce::var::undefined();
}

bool ScriptFile::writeAsXmlFile (const juce::var& data, const juce::String& tagName) const
{
    // JUCE's writer asserts on a tag that XML does not allow.
    if (! juce::XmlElement::isValidXmlName (tagName))
        return false;

    const auto tree = ValueTreeConversions::valueTreeFromVar (data, tagName);
    const auto xml = tree.isValid() ? tree.createXml() : nullptr;

    if (xml == nullptr)
        return false;

    return writeText (xml->toString());
}

juce::var ScriptFile::loadFromXmlFile() const
{
    const auto xml = juce::parseXML (location);

    if (xml == nullptr)
        return juce::var::undefined();

    return ValueTreeConversions::makeObjectVarFromValueTree (juce::ValueTree::fromXml (*xml));
}

juce::String ScriptFile::getHash() const
{
    juce::FileInputStream stream (location);

    if (! stream.openedOk())
        return juce::String::repeatedString ("0", 64);

    return juce::SHA256 (stream).toHexString().removeCharacters (" ").toLowerCase();
}
} // namespace vexa::ScriptingObjects
