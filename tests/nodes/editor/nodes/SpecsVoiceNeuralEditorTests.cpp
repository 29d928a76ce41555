/*
 * Builds small networks with one specs, voice manager or neural node, opens the editor on them and
 * checks the body that the node shows. The specs tests send known samples through the node and
 * compare the text that the box creates from them. The two polyphonic tests give the network a
 * pointer to a local resetter, so before they end they drop the window or host and then set that
 * pointer back to null. The neural test registers its networks with the controller before the
 * editor opens, so that the selector can list them.
 */
#include "core/controller/MainController.h"
#include "dsp/neural/NeuralNetwork.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/nodes/MathNodeEditors.h"
#include "nodes/editor/nodes/SpecsNodeComponent.h"
#include "nodes/editor/nodes/VoiceManagerEditor.h"
#include "nodes/runtime/voices/PolyHandler.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
// Keeps the arguments of the reset calls in order, so a test can check both how many came and what
// they asked for. The fixed count of 3 is what the polyphonic specs box must print.
struct Resets : plyx::Types::VoiceResetter
{
    void onVoiceReset (bool all, int voice) override { calls.push_back ({ all, voice }); }
    int getNumActiveVoices() const override { return 3; }

    std::vector<std::pair<bool, int>> calls;
};

using SpecsVoiceNeuralEditors = EditorFixture;
} // namespace

TEST_F (SpecsVoiceNeuralEditors, TheSpecsBoxShowsWhatTheNodeWasPreparedWithAndTheSignedPeaks)
{
    build (makeNode ("container.chain", "net", { makeNode ("analyse.specs", "specs") }));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 64.0);
    showEditor();

    auto* box = dynamic_cast<analyse::SpecNode::Comp*> (componentOf ("specs"));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getWidth(), 256);
    EXPECT_EQ (box->getHeight(), 150);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // The shown peak is the sample of the largest magnitude with its sign kept. Channel 0 holds
    // -0.8 and 0.5, which gives -0.8f; channel 1 holds -0.2 and 0.5, which gives 0.5f. A plain
    // maximum would show 0.5f twice, and an absolute one would lose the minus sign.
    buffer.setSample (0, 3, -0.8f);
    buffer.setSample (0, 9, 0.5f);
    buffer.setSample (1, 3, -0.2f);
    buffer.setSample (1, 9, 0.5f);
    network->process (buffer);

    EXPECT_EQ (box->createText().getText(), "Channel Amount: 2\nSamplerate: 44100 | Block Size: 64\nMIDI: false |Polyphony: false\n"
                                            "Values: [ -0.8f, 0.5f ]\n");

    box->setSize (256, 150);
    pumpPending();
    const auto picture = paintToImage (*box);
    savePicture (picture, "specs_node");

    // The text panel is the dark box, framed, 10 pixels inside the body.
    const auto top = NodeComponent::headerHeight + 10;
    EXPECT_EQ (picture.getPixelAt (10, top + 60), juce::Colour (0xff060609));
    EXPECT_EQ (picture.getPixelAt (12, top + 60), juce::Colour (0xff262626));
    // The last column and row of the frame: 256 - 10 - 1 = 245 and 150 - 10 - 1 = 139. Together
    // with x = 10 this fixes the panel's size as well as its place.
    EXPECT_EQ (picture.getPixelAt (245, 139), juce::Colour (0xff060609));
    EXPECT_EQ (picture.getPixelAt (5, top + 60), juce::Colour (0xff353535));

    // No block follows the reset, so the zeros show that the peaks themselves were cleared.
    node ("specs")->reset();
    EXPECT_TRUE (box->createText().getText().endsWith ("Values: [ 0.0f, 0.0f ]\n"));
}

TEST_F (SpecsVoiceNeuralEditors, ASpecsBoxOfMoreChannelsThanSixteenListsTheFirstSixteen)
{
    build (makeNode ("container.chain", "net", { makeNode ("analyse.specs", "specs") }));
    openEditor();
    auto* box = dynamic_cast<analyse::SpecNode::Comp*> (componentOf ("specs"));
    ASSERT_NE (box, nullptr);

    // Twenty channels, each holding its own number as its peak.
    constexpr int numChannels = 20;
    juce::AudioBuffer<float> buffer (numChannels, 8);
    std::vector<float*> channels;

    for (int c = 0; c < numChannels; ++c)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), (float) (c + 1), 8);
        channels.push_back (buffer.getWritePointer (c));
    }

    auto* specs = node ("specs");
    // The node is prepared and processed directly, so it works with 20 channels whatever the
    // network around it was set to. The channel pointers lead into the buffer itself, which lets
    // the last check read the result there.
    specs->prepare ({ .sampleRate = 44100.0, .blockSize = 8, .numChannels = numChannels });
    specs->process (ProcessDataDyn { .channels = channels, .numSamples = 8 });

    const auto text = box->createText().getText();
    // The count line still tells the true 20, though the list of values ends at 16.
    EXPECT_TRUE (text.startsWith ("Channel Amount: 20\n")) << text;
    EXPECT_TRUE (text.endsWith ("Values: [ 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, "
                                "15.0f, 16.0f ]\n"))
        << text;
    EXPECT_EQ (buffer.getSample (19, 7), 20.0f) << "the channels beyond pass unchanged";
}

TEST (SpecsValues, AreFloatLiteralsWithAWholeNumberGivenAFraction)
{
    const struct
    {
        float value;
        // A whole number gets ".0" before the suffix, as in -3 to "-3.0f". 1e-07 has no point
        // either but stays as it is, because its exponent already makes it a floating-point
        // literal.
        const char* text;
    } cases[] = { { -0.8f, "-0.8f" }, { 0.5f, "0.5f" }, { 0.0f, "0.0f" }, { -3.0f, "-3.0f" }, { 1.0e-7f, "1e-07f" } };

    for (const auto& c : cases)
        EXPECT_EQ (analyse::SpecNode::Comp::formatValue (c.value), juce::String (c.text)) << c.text;
}

TEST_F (SpecsVoiceNeuralEditors, APolyphonicSpecsBoxCountsTheActiveVoices)
{
    network = new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("analyse.specs", "specs") })), true);
    Resets resets;
    network->setVoiceResetter (&resets);
    network->setNumChannels (1);
    network->prepareToPlay (48000.0, 32.0);
    openEditor();

    auto* box = dynamic_cast<analyse::SpecNode::Comp*> (componentOf ("specs"));
    ASSERT_NE (box, nullptr);
    // One channel gives one value, and it is zero because nothing has been processed yet.
    EXPECT_TRUE (box->createText().getText().contains ("Polyphony: true\nNumActiveVoices: 3\nValues: [ 0.0f ]"));
    window.reset();
    network->setVoiceResetter (nullptr);
}

TEST_F (SpecsVoiceNeuralEditors, PanicAsksTheVoiceResetterToEndAllVoicesOnceTheNodeIsPrepared)
{
    network = new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("envelope.voice_manager", "vm") })), true);
    Resets resets;
    network->setVoiceResetter (&resets);
    // The editor opens before the network is prepared, so that the first click meets an unprepared
    // node.
    showEditor();

    auto* editor = findDescendant<envelope::voice_manager_editor> (*componentOf ("vm"));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getPanicButton().getTooltip(), "Send a reset message for all active voices");
    EXPECT_FALSE (editor->getPanicButton().getBounds().isEmpty());

    const auto clickPanic = [&]
    {
        WindowMouse (editor->getPanicButton()).click (editor->getPanicButton().getLocalBounds().getCentre().toFloat());
        pumpPending();
    };

    clickPanic();
    EXPECT_TRUE (resets.calls.empty()) << "nothing before the node is prepared";

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 64.0);
    clickPanic();
    ASSERT_EQ (resets.calls.size(), 1u);
    // One call for all voices, with -1 in place of a voice index, although the resetter reports
    // three active voices.
    EXPECT_EQ (resets.calls[0], std::make_pair (true, -1));

    savePicture (paintToImage (*editor), "voice_manager_editor");
    host.reset();
    network->setVoiceResetter (nullptr);
}

TEST_F (SpecsVoiceNeuralEditors, TheModelSelectorOffersTheControllersNetworksAndSetsModel)
{
    auto& networks = controller.getService<NeuralNetwork::Holder>();
    networks.getOrCreate ("lead");
    networks.getOrCreate ("bass");

    build (makeNode ("container.chain", "net", { makeNode ("math.neural", "nn") }));
    openEditor();

    EXPECT_EQ (componentOf ("nn")->getBounds().getWidth(), 128);
    EXPECT_EQ (componentOf ("nn")->getBounds().getHeight(), 100);
    auto* selector = findDescendant<math::NeuralComp> (*componentOf ("nn"));
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (NodeComponentTable::createExtraComponent (*node ("nn"))->getBounds(), juce::Rectangle<int> (0, 0, 128, 32));
    EXPECT_EQ (selector->getModelSelector().getBounds(), selector->getLocalBounds());

    auto& box = selector->getModelSelector();
    ASSERT_EQ (box.getNumItems(), 2);
    // The texts are gathered first so that the checks don't depend on the order in which the
    // holder lists its networks.
    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));

    EXPECT_TRUE (items.contains ("lead") && items.contains ("bass"));

    // The synchronous notification runs the box's listeners before the call returns, so the
    // property can be read on the next line without pumping messages.
    box.setSelectedItemIndex (items.indexOf ("bass"), juce::sendNotificationSync);
    EXPECT_EQ (node ("nn")->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Model")["Value"].toString(), "bass");
}
} // namespace vexa::test
