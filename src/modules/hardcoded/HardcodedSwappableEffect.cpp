/*
 * Creates, exchanges, saves and restores the compiled network that a module hosts. A new network
 * gets its parameter values and data objects in loadNetwork(), is prepared in install(), and only
 * then replaces the old one under a short write lock. Editing calls are serialised by the edit
 * lock, whereas rendering reaches the network through NetworkAccess. A state whose network can't
 * be created is kept whole and returned on saving, so that it isn't lost.
 */
#include "modules/hardcoded/HardcodedSwappableEffect.h"

#include "core/controller/MainController.h"
#include "core/services/XYZProviderRegistry.h"
#include "nodes/runtime/factory/FactoryBase.h"

namespace vexa
{
namespace
{
using plyx::ExternalData;

// The id before the first choice. It differs from the empty id that loadNetwork() leaves when it
// can't create a network.
constexpr auto noNetworkYet = "No network";
constexpr auto networkKey = "Network", contentKey = "EmbeddedData", rangeStartKey = "MinValue", rangeEndKey = "MaxValue";
// Saving and restoring both walk this list, so a data type that is not in it is left out of the
// state.
constexpr std::array savedDataTypes { ExternalData::DataType::Table, ExternalData::DataType::SliderPack,
                                      ExternalData::DataType::AudioFile };

/** A parameter without a name is not saved. */
juce::Identifier getKey (const nodalis::NodeParameterData& parameter)
{
    return parameter.isOk() ? parameter.getName() : juce::Identifier();
}

void restoreParameters (HostedNetwork& network, const juce::ValueTree& tree)
{
    // A property missing from the tree gives the default. An empty tree, as setEffect() passes it,
    // therefore resets all parameters.
    const auto& parameters = network.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        network.setParameter (i, tree.getProperty (getKey (parameters[i]), parameters[i].defaultValue));
}
} // namespace

// A project without a factory gives an empty module list, so every id counts as missing. The
// factory is declared before the network and so is destroyed after it.
HardcodedSwappableEffect::HardcodedSwappableEffect (Processor& owner, plyx::Types::VoiceResetter* resetter)
    : ProcessorWithDynamicExternalData (owner.getMainController()),
      processor (owner),
      voiceResetter (resetter),
      factory (dataController->getProjectInfo().networkFactory),
      currentId (noNetworkYet)
{
}

HardcodedSwappableEffect::RoutedChannels::RoutedChannels (const RoutableProcessor::MatrixData& matrix, juce::AudioSampleBuffer& buffer,
                                                          int startSample) noexcept
{
    for (int source = 0; source < matrix.getNumSourceChannels(); ++source)
    {
        const auto destination = matrix.getConnectionForSourceChannel (source);

        // A source without a valid connection is skipped, so the remaining channels move together
        // without gaps.
        if (! juce::isPositiveAndBelow (destination, matrix.getNumDestinationChannels()))
            continue;

        // One connected channel that the buffer lacks empties the whole list, since a partial list
        // would shift channels to the wrong inputs. With two buffer channels and the sources
        // connected to 0, 1 and 3, the result is no channels rather than two.
        if (destination >= buffer.getNumChannels())
        {
            count = 0;
            return;
        }

        pointers[count++] = buffer.getArrayOfWritePointers()[destination] + startSample;
    }
}

//==============================================================================
juce::StringArray HardcodedSwappableEffect::getModuleList() const
{
    return factory != nullptr ? factory->getNodeIds() : juce::StringArray();
}

juce::String HardcodedSwappableEffect::getCurrentEffectId() const
{
    const std::scoped_lock guard (editLock);
    return currentId;
}

bool HardcodedSwappableEffect::setEffect (const juce::String& id, bool)
{
    const std::scoped_lock guard (editLock);

    // This also keeps the state of a missing network, which the module hands on until another network is chosen.
    if (id == currentId)
        return true;

    // Choosing another network gives up the kept state. Otherwise writeHardcodedData() would go on
    // returning it in place of the new one.
    stateOfMissingNetwork = {};
    loadNetwork (id, {});
    return network != nullptr;
}

void HardcodedSwappableEffect::loadNetwork (const juce::String& id, const juce::ValueTree& parameterValues)
{
    // An unknown id gives the index -1 and thus no network; install() then still runs, to remove
    // the old one. A voice resetter asks for the polyphonic form.
    const auto index = getModuleList().indexOf (id);
    auto next = index >= 0 ? HostedNetwork::create (*dataController, *factory, index, voiceResetter != nullptr) : nullptr;
    auto dataCountChanged = next == nullptr;

    if (next != nullptr)
    {
        // Listeners need to know whether the slots they show still match. The count of a single
        // type that differs is enough, and losing the network always counts as a change.
        ExternalData::forEachDataType ([&] (DataType type)
                                       { dataCountChanged |= next->getTraits().numDataObjects[type] != getNumDataObjects (type); });

        restoreParameters (*next, parameterValues);
        next->bindData (*this);
    }

    // Set before install(), which sends this id to the listeners.
    currentId = next != nullptr ? id : juce::String();
    install (std::move (next), dataCountChanged);
}

void HardcodedSwappableEffect::install (std::unique_ptr<HostedNetwork> next, bool dataCountChanged)
{
    juce::Array<juce::Identifier> ids;

    if (next != nullptr)
    {
        // Only the network: the module's rate and block size stay, and its own prepare would race its rendering.
        next->getPolyHandler().setVoiceResetter (voiceResetter);
        next->prepare (processor.getSampleRate(), processor.getLargestBlockSize());

        // A parameter without a name still adds an empty id, so that the position in the list
        // stays equal to the parameter's index.
        for (const auto& parameter : next->getParameters())
            ids.add (getKey (parameter));
    }

    exchangeNetwork (std::move (next));

    // After the exchange, so that a change that the audio thread could not pass on meanwhile is not lost.
    if (network != nullptr)
        network->setNonRealtime (nonRealtime);

    // Emptied too where no network takes the place of the old one, which would otherwise go on being listed and saved.
    setParameterIds (ids);
    effectBroadcaster.sendMessage (juce::sendNotificationAsync, currentId, dataCountChanged, ! ids.isEmpty());
}

void HardcodedSwappableEffect::nonRealtimeModeChanged (bool isNonRealtime)
{
    // Stored before the network is tried. If an exchange blocks the access at this moment,
    // install() reads the new value after the exchange and passes it on.
    nonRealtime = isNonRealtime;

    if (const NetworkAccess access (*this); access)
        access->setNonRealtime (isNonRealtime);
}

std::unique_ptr<HostedNetwork> HardcodedSwappableEffect::exchangeNetwork (std::unique_ptr<HostedNetwork> next)
{
    // The lock covers only the change of the pointer. The old network is returned, so the caller
    // destroys it after the lock is released and the audio thread is not kept out for that time.
    const SpinReadWriteLock::ScopedWriteLock guard (networkLock);
    return std::exchange (network, std::move (next));
}

bool HardcodedSwappableEffect::swap (HotswappableProcessor* otherModule)
{
    auto* other = dynamic_cast<HardcodedSwappableEffect*> (otherModule);

    // A polyphonic network needs a module that can end its voices, so both modules must have a
    // resetter or both must lack one.
    if (other == nullptr || (other->voiceResetter != nullptr) != (voiceResetter != nullptr))
        return false;

    if (other == this)
        return true;

    // Locks both modules without a fixed order but without deadlock, even if another thread swaps
    // the same two in the opposite direction.
    const std::scoped_lock guard (editLock, other->editLock);
    // Both networks are taken out first, so neither can render while the data objects change
    // modules. Until install() puts them back, NetworkAccess is null in both.
    auto mine = exchangeNetwork (nullptr), theirs = other->exchangeNetwork (nullptr);

    std::swap (currentId, other->currentId);
    std::swap (stateOfMissingNetwork, other->stateOfMissingNetwork);
    swapObjects (*other);

    // Goes through install() because the network must be prepared again for the sample rate, block
    // size and voice resetter of its new module.
    install (std::move (theirs), true);
    other->install (std::move (mine), true);
    return true;
}

void HardcodedSwappableEffect::prepareNetwork()
{
    // The lock is declared in the if statement and so is held through the call, which keeps the
    // network from being replaced while it is prepared.
    if (const std::scoped_lock guard (editLock); network != nullptr)
        network->prepare (processor.getSampleRate(), processor.getLargestBlockSize());
}

void HardcodedSwappableEffect::connectNetwork (bool connect)
{
    if (const std::scoped_lock guard (editLock); network != nullptr)
        network->connectToRuntimeTargets (connect);
}

nodalis::Error HardcodedSwappableEffect::getNetworkError() const
{
    const std::scoped_lock guard (editLock);
    return network != nullptr ? network->getError() : nodalis::Error {};
}

//==============================================================================
void HardcodedSwappableEffect::setHardcodedAttribute (int index, float value)
{
    // Waits for an exchange to finish, unlike NetworkAccess, so that a value is not dropped just
    // because the pointer is changing. Without a network the value is ignored.
    if (const SpinReadWriteLock::ScopedReadLock guard (networkLock); network != nullptr)
        network->setParameter (index, value);
}

float HardcodedSwappableEffect::getHardcodedAttribute (int index) const
{
    const SpinReadWriteLock::ScopedReadLock guard (networkLock);
    return network != nullptr ? network->getParameter (index) : 0.0f;
}

juce::var HardcodedSwappableEffect::getParameterProperties() const
{
    juce::Array<juce::var> list;

    if (const std::scoped_lock guard (editLock); network != nullptr)
    {
        for (const auto& parameter : network->getParameters())
        {
            // Removes the step from a copy of the range, so that the middle may lie between two
            // steps: a linear range from 0 to 5 in steps of 1 has its middle at 2.5.
            auto unstepped = parameter.getRange();
            unstepped.interval = 0.0;

            // The list's entry shares ownership of the object by reference count, so the raw
            // pointer stays valid while the properties are set.
            auto* object = new juce::DynamicObject();
            list.add (object);
            object->setProperty ("text", parameter.getName());
            object->setProperty ("min", parameter.min);
            object->setProperty ("max", parameter.max);
            object->setProperty ("stepSize", parameter.interval);
            object->setProperty ("middlePosition", unstepped.fromNormalised (0.5));
            object->setProperty ("defaultValue", parameter.defaultValue);
        }
    }

    return list;
}

//==============================================================================
int HardcodedSwappableEffect::getNumDataObjects (DataType type) const
{
    // A network's filter slots have their objects, but the module lists none: it has no filter graph to show them in.
    return type != DataType::Filter ? ProcessorWithDynamicExternalData::getNumDataObjects (type) : 0;
}

ComplexDataUIBase* HardcodedSwappableEffect::getObject (DataType type, int index)
{
    // Returns early for an object that is already stored, so an audio file is offered to the
    // providers only when it is first made.
    if (auto* existing = ProcessorWithStoredData::getObject (type, index))
        return existing;

    auto* object = ProcessorWithDynamicExternalData::getObject (type, index);

    if (auto* audioFile = dynamic_cast<MultiChannelAudioBuffer*> (object))
        dataController->getService<XYZProviderRegistry>().offerTo (*audioFile);

    return object;
}

void HardcodedSwappableEffect::referenceShared (DataType, int)
{
    // Binds all data again, whichever slot the call names, so that the network uses the objects
    // that the module holds now.
    if (const std::scoped_lock guard (editLock); network != nullptr)
        network->bindData (*this);
}

//==============================================================================
juce::ValueTree HardcodedSwappableEffect::writeHardcodedData (juce::ValueTree tree) const
{
    const std::scoped_lock guard (editLock);

    // Replaces even the module's own state. It is a copy because value trees share their content,
    // and a caller's edits would otherwise change the kept state.
    if (stateOfMissingNetwork.isValid())
        return stateOfMissingNetwork.createCopy();

    tree.setProperty (networkKey, currentId, nullptr);

    if (network == nullptr)
        return tree;

    const auto& parameters = network->getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i].isOk())
            tree.setProperty (getKey (parameters[i]), network->getParameter (i), nullptr);

    writeDataObjects (tree);
    return tree;
}

// Needs a hosted network and the edit lock, both of which writeHardcodedData() ensures.
void HardcodedSwappableEffect::writeDataObjects (juce::ValueTree& tree) const
{
    // The holder's getters may create, but every slot of a hosted network has its object already.
    auto& holder = const_cast<HardcodedSwappableEffect&> (*this);

    for (const auto type : savedDataTypes)
    {
        for (int i = 0; i < network->getTraits().numDataObjects[type]; ++i)
        {
            const auto* object = holder.getComplexBaseType (type, i);
            juce::ValueTree child (ExternalData::getDataTypeName (type), { { contentKey, object->toBase64String() } });

            if (const auto* audioFile = dynamic_cast<const MultiChannelAudioBuffer*> (object))
            {
                const auto range = audioFile->getCurrentRange();
                child.setProperty (rangeStartKey, range.getStart(), nullptr).setProperty (rangeEndKey, range.getEnd(), nullptr);
            }

            // The objects of a type are gathered under one parent in the order of their slots. No
            // index is saved, so restoreDataObjects() relies on this order.
            tree.getOrCreateChildWithName (ExternalData::getDataTypeName (type, true), nullptr).appendChild (child, nullptr);
        }
    }
}

void HardcodedSwappableEffect::restoreHardcodedData (const juce::ValueTree& tree)
{
    const std::scoped_lock guard (editLock);
    const auto id = tree[networkKey].toString();

    // The data first: a new network is then prepared only once, and is complete before it is heard.
    if (getModuleList().contains (id))
        restoreDataObjects (tree);

    // A network that is already loaded stays in place and only takes the new values, which avoids
    // building and preparing it again.
    if (id != currentId)
        loadNetwork (id, tree);
    else if (network != nullptr)
        restoreParameters (*network, tree);

    // A state saved before any network was chosen names "No network", which is handed on as it came like any other.
    const auto isMissing = network == nullptr && id.isNotEmpty();
    // An unknown id leaves no network but a name, so the whole tree is kept for the next save. An
    // empty id means that no network was in use, and nothing is kept. A successful restore clears
    // what an earlier one left.
    stateOfMissingNetwork = isMissing ? tree.createCopy() : juce::ValueTree();
}

void HardcodedSwappableEffect::restoreDataObjects (const juce::ValueTree& tree)
{
    for (const auto type : savedDataTypes)
    {
        for (int index = 0; const auto& child : tree.getChildWithName (ExternalData::getDataTypeName (type, true)))
        {
            // The position among the children is the slot's index: the third table child goes to
            // table slot 2.
            auto* object = getComplexBaseType (type, index++);

            // No object for this slot means that the later children of the type are skipped, while
            // the other types are still restored.
            if (object == nullptr)
                break;

            object->fromBase64String (child[contentKey].toString());

            // The range follows the content it applies to, and is left alone if the state holds
            // none.
            if (auto* audioFile = dynamic_cast<MultiChannelAudioBuffer*> (object); audioFile != nullptr && child.hasProperty (rangeEndKey))
                audioFile->setRange ({ (int) child[rangeStartKey], (int) child[rangeEndKey] });
        }
    }
}
} // namespace vexa
