// The 3D mouse through a fake device: off without a driver, motion scaled
// with Ty and Ry negated, buttons passed on.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <deque>
#include <vector>

#include "sys/SpaceInputDevice.h"

namespace {

// Feeds a scripted queue of events through SpaceInputDevice and checks what its signals emit. A
// test hands the device a FakeDevice, then calls Initialize and HandleDeviceEvents, while the
// fixture's handlers record the motions and count the buttons. Device and signals are reached
// statically and shared between tests, so the fixture connects before a test and clears both
// afterwards.
class FakeDevice : public fc::ISpaceDeviceBackend
{
public:
    explicit FakeDevice(bool bPresent, std::deque<fc::SpaceDeviceEvent> vEvents)
        : m_bPresent(bPresent), m_vEvents(std::move(vEvents))
    {
    }
    bool Initialize(const std::string&) override { return m_bPresent; }
    int GetDescriptor() override { return -1; }
    bool PollEvent(fc::SpaceDeviceEvent& event) override
    {
        // An empty queue answers false and leaves the event untouched, so polling ends once the
        // script is used up.
        if (m_vEvents.empty()) {
            return false;
        }
        event = m_vEvents.front();
        m_vEvents.pop_front();
        return true;
    }

private:
    bool m_bPresent;
    std::deque<fc::SpaceDeviceEvent> m_vEvents;
};

fc::SpaceDeviceEvent Motion(std::array<int, 6> vAxes)
{
    fc::SpaceDeviceEvent event;
    event.nType = fc::SpaceDeviceEvent::Motion;
    std::copy(vAxes.begin(), vAxes.end(), event.vAxes);
    return event;
}

class SpaceInputDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SpaceInputDevice::MotionSignal().Connect([this](double a, double b, double c, double d, double e, double f) {
            m_vMotions.push_back({a, b, c, d, e, f});
        });
        SpaceInputDevice::ButtonSignal().Connect([this] { ++m_nButtons; });
    }
    void TearDown() override
    {
        // The handlers capture this fixture, which gtest destroys after the test; one left
        // connected would write into a dead object.
        SpaceInputDevice::MotionSignal().DisconnectAll();
        SpaceInputDevice::ButtonSignal().DisconnectAll();
        SpaceInputDevice::GetInstance()->SetBackend(nullptr);
    }

    std::vector<std::array<double, 6>> m_vMotions;
    int m_nButtons = 0;
};

TEST_F(SpaceInputDeviceTest, WithoutADriverTheDeviceIsOffAndNothingIsEmitted)
{
    SpaceInputDevice* pDevice = SpaceInputDevice::GetInstance();
    // A motion is queued although the driver is absent, as otherwise the empty m_vMotions below
    // would prove nothing.
    pDevice->SetBackend(std::make_unique<FakeDevice>(false, std::deque<fc::SpaceDeviceEvent>{Motion({1, 1, 1, 1, 1, 1})}));
    pDevice->Initialize(0);
    EXPECT_FALSE(pDevice->IsEnabled());
    EXPECT_FALSE(pDevice->HandleDeviceEvents());
    EXPECT_TRUE(m_vMotions.empty());
}

TEST_F(SpaceInputDeviceTest, MotionIsScaledAndButtonsPassOn)
{
    fc::SpaceDeviceEvent button;
    button.nType = fc::SpaceDeviceEvent::Button;
    // Keeps its default type and must add to neither count: five events go in, three motions and
    // one button come out.
    fc::SpaceDeviceEvent other;
    SpaceInputDevice* pDevice = SpaceInputDevice::GetInstance();
    pDevice->SetBackend(std::make_unique<FakeDevice>(
        true, std::deque<fc::SpaceDeviceEvent>{Motion({1000, 2000, -3000, 400, 500, -600}), Motion({0, 0, 0, 0, 0, 0}),
                                               button, other, Motion({0, INT_MIN, 0, 0, INT_MIN, 0})}));
    pDevice->Initialize(0);
    ASSERT_TRUE(pDevice->IsEnabled());
    EXPECT_TRUE(pDevice->HandleDeviceEvents());
    ASSERT_EQ(m_vMotions.size(), 3u);
    // Translations scale by 0.00008 and rotations by 0.00005: Ty 2000 gives -0.16, Ry 500 gives
    // -0.025.
    const std::array<double, 6> vExpected = {0.08, -0.16, -0.24, 0.02, -0.025, -0.03};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(m_vMotions[0][i], vExpected[i]) << i;
        EXPECT_EQ(m_vMotions[1][i], 0.0) << i;
    }
    // INT_MIN comes out positive on both negated axes. 2147483648 does not fit a 32-bit int, so
    // the sign has to change in floating point.
    EXPECT_DOUBLE_EQ(m_vMotions[2][1], 2147483648.0 * 0.00008);
    EXPECT_DOUBLE_EQ(m_vMotions[2][4], 2147483648.0 * 0.00005);
    EXPECT_EQ(m_nButtons, 1);
    EXPECT_FALSE(pDevice->HandleDeviceEvents());
}

}  // namespace
