#include "scripting/rendering/InterfaceFixture.h"

namespace vexa::test
{
namespace
{
TEST_F (Interface, APlainViewportsScrollBarsDrawThroughTheGlobalObject)
{
    open (R"(const var look = Engine.createGlobalScriptLookAndFeel();
             look.registerFunction ("drawScrollbar", function (g, obj) { heard.push (obj.vertical); g.fillAll (0xFFFF0000); });
             Content.addViewport ("V", 0, 0);
             Content.setPropertiesFromJSON ("V", { width: 200, height: 100 });)");

    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("heard.indexOf (true) >= 0 && heard.indexOf (false) >= 0") == "true"; }, 10000))
        << evaluate ("heard");
    EXPECT_EQ (colourAt (195, 50), juce::Colour (0xffff0000)) << "the vertical bar";
    controller.setCurrentScriptLookAndFeel (nullptr);
}
} // namespace
} // namespace vexa::test
