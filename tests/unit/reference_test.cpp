// The program's frame against the plain reference renderer: for a table of
// views both must make the same graphics and toolkit calls, with the same
// arguments, in the same order.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "recording/canvas.h"
#include "recording/view.h"
#include "reference/reference.h"
#include "scene/frame.h"

namespace {

// One row of the parameter table: the name gives the test its suffix and its failure label, and
// the view is the whole input to both renderers.
struct Case {
    const char* name;
    canvas::View view;
};

// Failure messages name the view, not the bytes of the case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Starts from a default View and sets seven fields, in the order the table's comment gives, so
// each case reads as one line of numbers.
canvas::View make(int surface, int prism, int tree, int axis, int gammacorr, int ith, int iph)
{
    canvas::View v;
    v.surface = surface;
    v.prism = prism;
    v.tree = tree;
    v.axis = axis;
    v.gammacorr = gammacorr;
    v.ith = ith;
    v.iph = iph;
    return v;
}

// surface, prism, tree, axis, gammacorr, ith, iph
const Case cases[] = {
    {"Start", make(1, 0, 0, 0, 0, 75, 0)},
    {"Wireframe", make(0, 0, 0, 0, 0, 75, 0)},
    {"WireframePrism", make(0, 1, 0, 0, 0, 75, 0)},
    {"PrismWithBase", make(1, 1, 0, 0, 0, 75, 0)},
    {"TreePyramid", make(1, 0, 1, 0, 0, 75, 0)},
    {"TreePrism", make(1, 1, 1, 0, 0, 75, 0)},
    {"TreePyramidWireframe", make(0, 0, 1, 0, 0, 75, 0)},
    {"TreePrismWireframe", make(0, 1, 1, 0, 0, 75, 30)},
    {"AxesFromAbove", make(0, 0, 0, 1, 0, 0, 0)},
    {"AxesStart", make(1, 0, 0, 1, 0, 75, 0)},
    {"AxesLevel", make(0, 1, 0, 1, 0, 90, 0)},
    {"AxesJustBelowLevel", make(0, 1, 0, 1, 0, 91, 0)},
    {"AxesFromBelowPrism", make(1, 1, 0, 1, 0, 180, 0)},
    {"AxesFromBelowTreeWireframe", make(0, 0, 1, 1, 1, 180, 200)},
    {"Gamma", make(1, 0, 0, 0, 1, 75, 0)},
    {"GammaPrismWithBase", make(1, 1, 0, 0, 1, 75, 0)},
    {"GammaTreePyramid", make(1, 0, 1, 0, 1, 75, 0)},
    {"GammaWireframe", make(0, 0, 0, 0, 1, 75, 0)},
    {"GammaWireframePrism", make(0, 1, 0, 0, 1, 60, 10)},
    {"GammaTreePrism", make(1, 1, 1, 0, 1, 40, 120)},
    {"Turn45", make(1, 0, 0, 0, 0, 75, 45)},
    {"Turn90", make(0, 0, 0, 0, 0, 75, 90)},
    {"Turn180", make(0, 1, 0, 1, 0, 75, 180)},
    {"Turn300", make(1, 1, 0, 0, 0, 30, 300)},
    {"Turn359", make(0, 0, 0, 0, 0, 75, 359)},
    {"FromAbovePrism", make(1, 1, 0, 0, 0, 0, 0)},
    {"FromBelowPrism120", make(1, 1, 0, 0, 0, 120, 0)},
    {"FromBelowPrism180", make(1, 1, 0, 0, 0, 180, 270)},
};

// Where two call streams first part, with some context; empty when equal.
std::string first_difference(const std::vector<canvas::Call>& got,
                             const std::vector<canvas::Call>& want)
{
    // Walks both streams up to the shorter one's length; equal streams of equal length give the
    // empty string.
    size_t n = got.size() < want.size() ? got.size() : want.size();
    size_t i = 0;
    while (i < n && got[i] == want[i]) i++;
    // When one stream is a prefix of the other, i stops at the shorter length, so the shorter side
    // prints "(end)" at that index.
    if (i == n && got.size() == want.size()) return "";
    std::ostringstream o;
    o << "streams differ at call " << i << " (program made " << got.size()
      << " calls, reference " << want.size() << ")\n";
    // Up to three matching calls before the split are shown as context: at i = 1 only call 0 is
    // shown, at i = 10 calls 7 to 9.
    size_t from = i >= 3 ? i - 3 : 0;
    for (size_t k = from; k < i; k++) o << "  [" << k << "] both:      " << canvas::describe(got[k]) << "\n";
    o << "  [" << i << "] program:   " << (i < got.size() ? canvas::describe(got[i]) : "(end)") << "\n";
    o << "  [" << i << "] reference: " << (i < want.size() ? canvas::describe(want[i]) : "(end)") << "\n";
    return o.str();
}

class FrameCalls : public ::testing::TestWithParam<Case> {};

TEST_P(FrameCalls, ProgramMatchesTheReference)
{
    const canvas::View& v = GetParam().view;

    // The program is driven through apply() and the global state, and the call record is cleared
    // after apply() so only the calls display() makes are compared.
    canvas::reset();
    canvas::apply(v);
    canvas::st.calls.clear();
    display();
    std::vector<canvas::Call> program;
    // The swap moves the program's stream out and leaves the canvas record empty for the reference
    // run.
    program.swap(canvas::st.calls);

    // A second reset keeps canvas state from the program's frame out of the reference frame, which
    // takes the view as an argument instead.
    canvas::reset();
    ref::display(v);
    EXPECT_EQ(canvas::st.errors, 0) << "the reference misused the canvas";
    const std::vector<canvas::Call>& reference = canvas::st.calls;

    std::string diff = first_difference(program, reference);
    EXPECT_TRUE(diff.empty()) << canvas::to_string(v) << "\n" << diff;
}

// Each case's name becomes the test's name, so names must be unique and made of characters gtest
// accepts.
INSTANTIATE_TEST_SUITE_P(Reference, FrameCalls, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Samples per frame in every mode: the outer surfaces or the leaves, and the
// prism base only for the solid prism in surface mode.
TEST(ReferenceSamples, CountsPerMode)
{
    // The solid count is the total less the base: the solid prism adds 481200 base samples on top
    // of its 962400, and the wireframe and tree rows add none.
    struct Row {
        canvas::View view;
        long solid, base;
    };
    const Row rows[] = {
        {make(1, 0, 0, 0, 0, 75, 0), 962400, 0},
        {make(1, 1, 0, 0, 0, 75, 0), 962400, 481200},
        {make(0, 0, 0, 0, 0, 75, 0), 100920, 0},
        {make(0, 1, 0, 0, 0, 75, 0), 100920, 0},
        {make(1, 0, 1, 0, 0, 75, 0), 481200, 0},
        {make(1, 1, 1, 0, 0, 75, 0), 481200, 0},
        {make(0, 0, 1, 0, 0, 75, 0), 50460, 0},
        {make(0, 1, 1, 0, 0, 75, 0), 50460, 0},
    };
    for (const Row& r : rows) {
        canvas::reset();
        // Recording is off, so only the reference's sample counters are read and no calls are
        // kept.
        canvas::st.record = false;
        ref::display(r.view);
        EXPECT_EQ(ref::samples - ref::base_samples, r.solid) << canvas::to_string(r.view);
        EXPECT_EQ(ref::base_samples, r.base) << canvas::to_string(r.view);
    }
    // The final reset leaves the canvas clean for tests that run after.
    canvas::reset();
}

}  // namespace
