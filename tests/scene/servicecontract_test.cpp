// Scene lines the tools lean on: rays carried into an item's space while
// posing.
#include "app/AppMgr.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include "SceneTestItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// These tests need the whole application, because LocalRay depends on the posing option and the
// last test uses the global scene and router. InitApp leaves the application in pTheApp, and
// TearDown deletes it.
class ServiceContractScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitApp();
        app = pTheApp;
    }
    void TearDown() override { delete app; }
    void Posing(bool on) { app->misc->OnOption(OP_POSING_MODE, on); }
    CMorvaApp* app = nullptr;
};

TEST_F(ServiceContractScene, LocalRayIsTheItemSpaceRayOnlyWhilePosing)
{
    CMat4 move;
    D3DXMatrixTranslation(&move, 5, 0, 0);
    CRay ray(CVec3(1, 2, 3), CVec3(0, 0, 2));

    Posing(false);
    CRay same = LocalRay(move, ray);
    EXPECT_EQ(same.origin.x, 1.0f);

    Posing(true);
    CRay local = LocalRay(move, ray);
    // The ray goes through the inverse of the matrix: a move of +5 in x takes the origin from 1 to
    // 1 - 5 = -4.
    EXPECT_FLOAT_EQ(local.origin.x, -4.0f);
    EXPECT_FLOAT_EQ(local.origin.y, 2.0f);
    EXPECT_FLOAT_EQ(local.direction.x, 0.0f);
    // The length 2 is kept as well, so the direction is not normalised.
    EXPECT_FLOAT_EQ(local.direction.z, 2.0f);  // a direction: no translation
    Posing(false);
}

TEST_F(ServiceContractScene, LocalRayKeepsTheRayForASingularMatrix)
{
    Posing(true);
    CMat4 flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    CMat4 tiny;
    // Not zero on the diagonal, but the determinant is about 1e-90, which underflows to 0 in a
    // float. Dividing by it would give infinities.
    D3DXMatrixScaling(&tiny, 1e-30f, 1e-30f, 1e-30f);
    CRay ray(CVec3(1, 2, 3), CVec3(0, 0, 1));
    for (CMat4 const& m : {flat, tiny}) {
        CRay out = LocalRay(m, ray);
        EXPECT_EQ(out.origin.x, 1.0f);
        EXPECT_EQ(out.origin.y, 2.0f);
        EXPECT_EQ(out.direction.z, 1.0f);
        EXPECT_TRUE(std::isfinite(out.origin.z));
    }
    Posing(false);
}

TEST_F(ServiceContractScene, SelectedItemRoleIsTheSelectedCurveElseTheItem)
{
    SceneTestItem original;
    CScene::Get()->AddItem(&original);  // the scene keeps a copy
    // The selection has to be the scene's own copy, so it is fetched back from the list.
    auto* item = static_cast<SceneTestItem*>(CScene::Get()->GetItems().GetHead());
    CScene::Get()->Select(item);
    CSMessageRouter* router = gpMessageRouter;
    router->SetActiveListener("?SelectedItem");
    EXPECT_EQ(router->GetActiveListener(), item);
    // With a curve present the same role now has to resolve to the curve, while "?SelectedObject"
    // below still gives the item.
    item->curve = std::make_unique<SceneTestItem::CurveListener>();
    router->SetActiveListener("?SelectedItem");
    EXPECT_EQ(router->GetActiveListener(), item->curve.get());
    router->SetActiveListener("?SelectedObject");
    EXPECT_EQ(router->GetActiveListener(), item);
    // Leaves neither the router nor the selection pointing at the item when the test ends.
    router->ClearActiveListener();
    CScene::Get()->Select(nullptr);
}

} // namespace
