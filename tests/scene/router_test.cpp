/*
 * Each test sends commands through a real CSMessageRouter and compares what the recording
 * listeners wrote into a shared log, where an entry reads "name action|arguments". Instant
 * commands carry their target in the text, while gesture values go to the bound listener under the
 * name given to StartAction. The fixture installs its router as the global one, so a listener must
 * be registered, or reachable through a role or view lookup, before a command can find it. Dropped
 * commands and misuse show up as traces and assertions, which a TraceRecorder counts from its
 * construction on.
 */
#include "scene/Actions.h"
#include "scene/MessageData.h"
#include "scene/MessageListener.h"
#include "scene/MessageRouter.h"

#include "support/RecordingListener.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Register() on a recorder takes no router, so the fixture puts its own into gpMessageRouter first
// and restores the previous pointer on the way out. Without this the recorders would not land in
// the router under test.
class Router : public ::testing::Test {
protected:
    Router()
    {
        m_previous = gpMessageRouter;
        gpMessageRouter = &router;
    }
    ~Router() override { gpMessageRouter = m_previous; }

    // Declared before the recorders, which write into it: members are destroyed in reverse order,
    // so the log and the router outlive both listeners.
    Log log;
    CSMessageRouter router;
    Recorder scene{"Scene", log};
    Recorder misc{"Misc", log};

private:
    CSMessageRouter* m_previous;
};

TEST_F(Router, RegistersByListenerIdAndKeepsTheFirstOfTwoNames)
{
    scene.Register();
    Recorder impostor("Scene", log);
    TraceRecorder traces;
    impostor.Register();
    // The second registration under a taken name asserts and changes nothing, so the command below
    // reaches the first listener and the impostor leaves no entry in the log.
    EXPECT_EQ(traces.Asserts(), 1);
    EXPECT_EQ(router.LookupListener("Scene"), &scene);

    router.EmitInstantMessage("!Scene:Delete:Selected");
    EXPECT_EQ(log, (Log{"Scene Delete|Selected"}));
}

TEST_F(Router, InstantCommandsSplitTargetActionAndArguments)
{
    scene.Register();
    misc.Register();
    router.EmitInstantMessage("!Scene:Points:1,2:3,4");
    router.EmitInstantMessage("!Misc:Create:");
    router.EmitInstantMessage("!Misc:Create:Lathe");
    // Only the first two colons split the text. "!Scene:Points:1,2:3,4" gives the target Scene,
    // the action Points and the arguments "1,2:3,4", whose own colon stays. An empty argument part
    // is still delivered.
    EXPECT_EQ(log, (Log{"Scene Points|1,2:3,4", "Misc Create|", "Misc Create|Lathe"}));
    // An instant command binds its target just for the delivery. Nothing was bound before, so
    // nothing is bound afterwards.
    EXPECT_EQ(router.GetActiveListener(), nullptr);

    // Without '!' the text goes to the active listener; without ':' the whole
    // text is both action and arguments, after an assertion.
    log.clear();
    router.SetActiveListener("Misc");
    TraceRecorder traces;
    router.EmitInstantMessage("Undo");
    EXPECT_EQ(traces.Asserts(), 1);
    EXPECT_EQ(log, (Log{"Misc Undo|Undo"}));
}

TEST_F(Router, ACommandToATargetThatNamesNothingIsDroppedAndTheBindingSurvives)
{
    scene.Register();
    misc.Register();
    // The asserts column counts what comes on top of the one "no listener" trace expected in each
    // row. "!Delete" has no ':' to end its target and so raises an assertion as well.
    struct Row {
        char const* command;
        int asserts;
    };
    Row const rows[] = {
        {"!Nobody:Delete:Selected", 0},
        {"!:Delete:Selected", 0},
        {"!Delete", 1},
        {"!?Unknown:Delete:1", 0},
        {"!?View:Persp:Orbit:1,2", 0},  // the target ends at the first ':'
        {"!scene:Delete:Selected", 0},  // names are case-sensitive
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.command);
        // Binding again for each row lets the last check show that the failed command left this
        // very binding in place.
        router.SetActiveListener("Misc");
        TraceRecorder traces;
        router.EmitInstantMessage(row.command);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(traces.Count("MessageRouter: no listener"), 1);
        EXPECT_EQ(traces.Asserts(), row.asserts);
        EXPECT_EQ(router.GetActiveListener(), &misc);
    }

    // Binding a gesture to nothing unbinds: values never reach the old target.
    TraceRecorder traces;
    router.SetActiveListener("Nobody");
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    router.SendMessageToActiveListener("Orbit:1,2");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(traces.Count("MessageRouter: no listener \"Nobody\""), 1);
}

TEST_F(Router, GestureDeliversStartValuesEndAndNestedInstantCommandsInOrder)
{
    scene.Register();
    misc.Register();
    // The bound listener relays one value as an instant command of its own.
    misc.onAction = [this](SString const& action, SString const& args) {
        if (action == "Drag" && args == "relay")
            router.EmitInstantMessage("!Scene:Inner:1");
    };
    router.SetActiveListener("Misc");
    router.StartAction("Drag");
    router.SendFloatToActiveListener(1.5f);
    router.SendCPointToActiveListener(CPoint(3, -4));
    router.EmitInstantMessage("!Scene:Delete:Selected");
    router.SendCStringToActiveListener("relay");
    // Floats are written with six significant digits, so 0.1234567 arrives as 0.123457.
    router.SendFloatToActiveListener(0.1234567f);
    // Starting a gesture while another is open ends the open one first: END for Drag is logged
    // before START for Spin. The first LazyEndAction then closes Spin, and the second finds
    // nothing open and sends nothing.
    router.StartAction("Spin");
    router.LazyEndAction();
    router.LazyEndAction();

    EXPECT_EQ(log, (Log{"Misc START|Drag", "Misc Drag|1.5", "Misc Drag|3,-4", "Scene Delete|Selected",
                        "Misc Drag|relay", "Scene Inner|1", "Misc Drag|0.123457", "Misc END|Drag",
                        "Misc START|Spin", "Misc END|Spin"}));
    // Ending a gesture clears the action name but keeps the listener bound.
    EXPECT_EQ(router.GetActiveListener(), &misc);
    EXPECT_TRUE(router.GetCurrentAction().IsEmpty());
}

TEST_F(Router, VectorValuesTravelAsTextThatTheParsersReadBack)
{
    scene.Register();
    std::vector<CVec2> points;
    CVec3 vector;
    CMat4 matrix;
    D3DXMatrixIdentity(&matrix);
    // The action name selects the parser, so each gesture below sends one kind of value and reads
    // it back into its own variable.
    scene.onAction = [&](SString const& action, SString const& args) {
        if (action == "P")
            DataToSVector2v(args, points);
        else if (action == "V")
            vector = DataToSVector3(args);
        else if (action == "M")
            DataToMatrix(args, matrix);
    };
    CMat4 sent;
    // The elements run from -3 to 4.5 in steps of one half. Such values survive the trip through
    // decimal text without loss, which is why the matrix can be compared for exact equality.
    for (int i = 0; i < 16; ++i)
        sent.m[i] = 0.5f * static_cast<float>(i) - 3.0f;

    router.SetActiveListener("Scene");
    router.StartAction("P");
    router.SendSVector2vToActiveListener({CVec2(1, 2), CVec2(3, 4)});
    router.SendSVector2vToActiveListener({});
    router.SendSVector2ToActiveListener(CVec2(-0.5f, 1e-7f));
    router.StartAction("V");
    router.SendSVector3ToActiveListener(CVec3(1.0f / 3.0f, -2, 1e20f));
    router.StartAction("M");
    router.SendMatrixToActiveListener(sent);
    router.EndAction();

    // The START and END entries count too: 0 is START for P, 1 to 3 are its values, 4 is its END,
    // 5 is START for V and 6 the vector.
    EXPECT_EQ(log[1], "Scene P|1,2:3,4");
    EXPECT_EQ(log[2], "Scene P|");
    EXPECT_EQ(log[3], "Scene P|-0.5,1e-07");
    EXPECT_EQ(log[6], "Scene V|0.333333,-2,1e+20");
    // DataToSVector2v appends to the vector it is given. Two points, then none, then one make
    // three.
    EXPECT_EQ(points, (std::vector<CVec2>{CVec2(1, 2), CVec2(3, 4), CVec2(-0.5f, 1e-7f)}));
    EXPECT_FLOAT_EQ(vector.x, 0.333333f);
    EXPECT_EQ(vector.z, 1e20f);
    EXPECT_EQ(matrix, sent);

    // Outside a gesture the 3D vector and the matrix are not sent at all.
    log.clear();
    TraceRecorder traces;
    router.SendSVector3ToActiveListener(CVec3(1, 2, 3));
    router.SendMatrixToActiveListener(sent);
    EXPECT_TRUE(log.empty());
    // Leaving these two out raises no assertion, unlike the other value calls made outside a
    // gesture, which the next test covers.
    EXPECT_EQ(traces.Asserts(), 0);
}

TEST_F(Router, ValuesAndEndsOutsideAGestureAssertAndCarryAnEmptyName)
{
    router.SetActiveListener("");  // nothing bound: everything is dropped
    scene.Register();
    router.SetActiveListener("Scene");
    TraceRecorder traces;
    router.SendFloatToActiveListener(2.0f);
    router.SendCPointToActiveListener(CPoint(1, 2));
    router.SendCStringToActiveListener("x");
    router.SendSVector2ToActiveListener(CVec2(3, 4));
    router.SendSVector2vToActiveListener({CVec2(5, 6)});
    router.EndAction();
    // Five values and one EndAction make six assertions. Each message is still delivered, with an
    // empty string where the action name would be.
    EXPECT_EQ(traces.Asserts(), 6);
    EXPECT_EQ(log, (Log{"Scene |2", "Scene |1,2", "Scene |x", "Scene |3,4", "Scene |5,6", "Scene END|"}));
}

TEST_F(Router, RolesResolveAfreshThroughTheLookups)
{
    // Captured by reference, so changing it between two commands changes what the role means
    // without telling the router.
    CSMessageListener* selected = nullptr;
    std::vector<SCENE_LISTENER> asked;
    router.SetRoleLookup([&](SCENE_LISTENER role) {
        asked.push_back(role);
        return role == SL_SCRATCH_CURVE ? static_cast<CSMessageListener*>(&misc) : selected;
    });
    router.SetViewLookup([&](SString const& name) {
        return name == "Persp" ? static_cast<CSMessageListener*>(&scene) : nullptr;
    });

    TraceRecorder traces;
    router.EmitInstantMessage("!?SelectedObject:SetName:Vase");  // nothing selected: dropped
    selected = &scene;
    router.EmitInstantMessage("!?SelectedObject:SetName:Vase");
    router.EmitInstantMessage("!?SelectedCurve:Trim:3");
    router.EmitInstantMessage("!?SelectedItem:Hide:1");
    router.EmitInstantMessage("!?ScratchCurve:Drawing:CleanUp");
    router.EmitInstantMessage("!?SelectedTexture:Fill:0");
    // SL_SELECTED_OBJECT appears twice because the lookup runs again for each command. Had the
    // first null been remembered, the second SetName would have been lost.
    EXPECT_EQ(asked, (std::vector<SCENE_LISTENER>{SL_SELECTED_OBJECT, SL_SELECTED_OBJECT, SL_SELECTED_CURVE,
                                                  SL_SELECTED_ITEM, SL_SCRATCH_CURVE, SL_SELECTED_TEXTURE}));
    EXPECT_EQ(log, (Log{"Scene SetName|Vase", "Scene Trim|3", "Scene Hide|1", "Misc Drawing|CleanUp",
                        "Scene Fill|0"}));
    // A role nothing plays is no error, but the dropped command is traced.
    EXPECT_EQ(traces.Count("no listener took \"!?SelectedObject:SetName:Vase\""), 1);
    EXPECT_EQ(traces.Asserts(), 0);
    traces.Clear();

    router.SetActiveListener("?View:Persp");
    EXPECT_EQ(router.GetActiveListener(), &scene);
    router.SetActiveListener("?View:Nowhere");
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    router.SetActiveListener("?View:Persp");
    router.SetActiveListener("?Window:Persp");
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    router.SetActiveListener("?selectedobject");
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    // Three of these bindings end at null but two leave this trace, so a null result alone does
    // not imply one.
    EXPECT_EQ(traces.Count("no listener"), 2);
}

TEST(RouterWithoutLookups, RolesAndViewsReachNoListener)
{
    CSMessageRouter router;
    router.SetActiveListener("?SelectedObject");
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    router.SetActiveListener("?View:Persp");
    EXPECT_EQ(router.GetActiveListener(), nullptr);
}

TEST_F(Router, ADestroyedListenerLeavesTheRegistryAndEveryBinding)
{
    // This router is never the global one. It shows that a dying listener is removed from each
    // router that knows it, not just from gpMessageRouter.
    CSMessageRouter second;
    auto item = std::make_unique<Recorder>("Item", log);
    router.RegisterMessageListener("Item", item.get());
    second.RegisterMessageListener("Item", item.get());
    // The lookup reads the pointer at call time, so it yields null once the item is gone.
    router.SetRoleLookup([&](SCENE_LISTENER) { return static_cast<CSMessageListener*>(item.get()); });
    // "Scene" deletes the item while a drag is bound to it, as deleting the
    // selected object does.
    scene.onAction = [&](SString const& action, SString const&) {
        if (action == "Delete")
            item.reset();
    };
    scene.Register();

    router.SetActiveListener("?SelectedObject");
    router.StartAction("Move");
    // The delete runs while the drag's binding to the item is set aside for Scene. Putting that
    // binding back afterwards would leave the router with a dangling pointer, so it has to become
    // null instead.
    router.EmitInstantMessage("!Scene:Delete:Selected");
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    router.SendFloatToActiveListener(1.0f);
    router.EndAction();
    EXPECT_EQ(router.LookupListener("Item"), nullptr);
    EXPECT_EQ(second.LookupListener("Item"), nullptr);
    // The float and the end of the gesture find no listener and are dropped, so the log has a
    // START for Move without an END.
    EXPECT_EQ(log, (Log{"Item START|Move", "Scene Delete|Selected"}));

    // The name is free again.
    Recorder next("Item", log);
    next.Register();
    EXPECT_EQ(router.LookupListener("Item"), &next);
}

TEST_F(Router, ANestedCommandThatDestroysTheOuterBindingRestoresNothing)
{
    auto temp = std::make_unique<Recorder>("Temp", log);
    temp->Register();
    scene.Register();
    misc.Register();
    misc.onAction = [&](SString const&, SString const&) { temp.reset(); };
    // Outer binding Temp; the instant command to Scene nests one to Misc,
    // which destroys Temp; both restores must skip it.
    scene.onAction = [&](SString const&, SString const&) { router.EmitInstantMessage("!Misc:Kill:"); };
    router.SetActiveListener("Temp");
    router.EmitInstantMessage("!Scene:Go:");
    // Unwinding passes through two saved bindings. Scene is bound again while its handler
    // finishes, but the outermost one, Temp, no longer exists, so the result is null.
    EXPECT_EQ(router.GetActiveListener(), nullptr);
    router.SendMessageToActiveListener("After:1");
    EXPECT_EQ(log, (Log{"Scene Go|", "Misc Kill|"}));
}

// A listener class with a handler registry, shaped like the edit items.
class Shape : public Recorder {
public:
    using Recorder::Recorder;
    // One registry serves all Shape objects and lasts until the program ends, so handlers added by
    // a test stay in it.
    static ACTIONS<Shape>& ShapeActions()
    {
        static ACTIONS<Shape> actions;
        return actions;
    }
    void ExecuteAction(SString const& action, SString const& args) override
    {
        // A true result means a handler took the command, and the listener's own handling must
        // then be skipped or the action would run twice.
        if (ShapeActions().Try(this, action, args))
            return;
        Recorder::ExecuteAction(action, args);
    }
    Log offered;
};

// Claims Move alone, while the second handler claims Move and Spin. The overlap on Move shows that
// the earlier one wins.
bool FirstHandler(Shape* shape, SString const& action, SString const&)
{
    shape->offered.push_back("first " + action.str());
    return action == "Move";
}

bool SecondHandler(Shape* shape, SString const& action, SString const& args)
{
    shape->offered.push_back("second " + action.str() + "|" + args.str());
    return action == "Move" || action == "Spin";
}

TEST_F(Router, HandlersAreOfferedEachCommandInOrderBeforeTheListenersOwnWords)
{
    Shape shape("Shape", log);
    // This has to come before the first Add, since the registry cannot be emptied again here.
    EXPECT_FALSE(Shape::ShapeActions().Try(&shape, "Move", ""));  // empty registry
    Shape::ShapeActions().Add(&FirstHandler);
    Shape::ShapeActions().Add(&SecondHandler);
    router.RegisterMessageListener("Shape", &shape);

    router.EmitInstantMessage("!Shape:Move:1,2,3");
    router.EmitInstantMessage("!Shape:Spin:90");
    router.EmitInstantMessage("!Shape:SetName:Cup");
    // Move stops at the first handler, so the second never sees it. Spin is declined once and then
    // taken. SetName is declined twice and falls through to Recorder, which is why it alone
    // reaches the log below.
    EXPECT_EQ(shape.offered, (Log{"first Move", "first Spin", "second Spin|90", "first SetName",
                                  "second SetName|Cup"}));
    EXPECT_EQ(log, (Log{"Shape SetName|Cup"}));
}

} // namespace
