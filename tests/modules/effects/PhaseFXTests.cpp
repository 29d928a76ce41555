#include "modules/effects/EffectFixture.h"
#include "modules/effects/PhaseFX.h"

namespace vexa::test
{
namespace
{
using PhaseFXTests = EffectFixture;

TEST_F (PhaseFXTests, ReportsWhatAFreshPhaserHasAsItsDefaults)
{
    const auto fresh = create ("PhaseFX");
    ASSERT_NE (fresh, nullptr);

    for (const auto& [index, expected] : { std::pair (PhaseFX::Frequency1, 400.0f), std::pair (PhaseFX::Frequency2, 1600.0f),
                                           std::pair (PhaseFX::Feedback, 0.7f), std::pair (PhaseFX::Mix, 1.0f) })
    {
        EXPECT_EQ (fresh->getDefaultValue (index), expected) << fresh->getIdentifierForParameterIndex (index).toString();
        EXPECT_EQ (fresh->getAttribute (index), expected);
    }
}
} // namespace
} // namespace vexa::test
