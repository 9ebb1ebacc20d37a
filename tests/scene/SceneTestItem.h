// A small edit item for the scene and undo tests: a pick distance it reports
// for any ray, a value that stands for its shape, and switches for the
// answers the scene asks items for.
#pragma once

#include "render/BitmapFile.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

class SceneTestItem : public CEditItem {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_LATHE };

    // A child listener that stands for a selected curve.
    class CurveListener : public CSMessageListener {
    public:
        void ExecuteAction(SString const&, SString const&) override {}
    };

    explicit SceneTestItem(long id = -1, long parent = -1)
    {
        m_group.SetItemID(id);
        m_group.SetParentID(parent);
    }

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override
    {
        auto* item = new SceneTestItem;
        item->MakeEqual(this);
        return item;
    }
    void MakeEqual(CEditItem const* other) override
    {
        CEditItem::MakeEqual(other);
        if (auto const* t = dynamic_cast<SceneTestItem const*>(other)) {
            shape = t->shape;
            pick = t->pick;
            hittable = t->hittable;
            poseable = t->poseable;
            closes = t->closes;
            openSubObjects = t->openSubObjects;
            inactive = t->inactive;
            mesh = t->mesh;
        }
    }
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override { ++rebuilds; }
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const&, float* distance, float*) override
    {
        if (hittable)
            *distance = pick;
        return hittable;
    }
    SString GetTypeName() const override { return "SceneTest"; }
    SString GetActivity() const override { return "Object"; }
    bool Poseable() const override { return poseable; }
    bool CloseObject() override
    {
        // A selected sub-object closes first, as a curve of a multi-line item.
        if (openSubObjects > 0) {
            --openSubObjects;
            return false;
        }
        return closes;
    }
    bool IsInactive() override { return inactive; }
    bool IsMesh() const override { return mesh; }
    CSMessageListener* GetSelectedCurveMessageListener() override { return curve.get(); }
    CEditCurve* GetActiveEditCurve() override { return activeCurve.get(); }
    bool DeleteSelectedCurve() override
    {
        activeCurve.reset();
        return lastCurve;
    }

    float shape = 0.0f;
    float pick = 1.0f;
    bool hittable = true;
    bool poseable = false;
    bool closes = true;
    int openSubObjects = 0;
    bool inactive = false;
    bool mesh = false;  // answers as a mesh item
    int rebuilds = 0;
    std::unique_ptr<CurveListener> curve;
    std::unique_ptr<CEditCurve> activeCurve;
    bool lastCurve = false; // deleting the active curve empties the item
};

// Adds a copy of an item with that ID and parent to the scene; returns the
// scene's copy.
inline SceneTestItem* AddTestItem(CScene& scene, long id, long parent = -1, float pick = 1.0f)
{
    SceneTestItem item(id, parent);
    item.pick = pick;
    scene.AddItem(&item);
    return static_cast<SceneTestItem*>(scene.LookUpEditItem(id));
}

// Every material loads its default maps from the working folder: this makes
// a folder that has them, works in it while it lives, and registers the test
// item with the factory.
class DefaultMapsFolder {
public:
    DefaultMapsFolder()
    {
        CEditItemFactory::RegisterItem(SceneTestItem::kChunkID, []() -> CEditItem* { return new SceneTestItem; });
        char pattern[] = "/tmp/morva-scene-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        unsigned char const pixels[8] = {90, 90, 90, 90, 90, 90, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            EXPECT_TRUE(WriteBMP((m_dir / name).c_str(), pixels, 2, 1, 8));
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    ~DefaultMapsFolder()
    {
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_dir);
    }
    DefaultMapsFolder(DefaultMapsFolder const&) = delete;
    DefaultMapsFolder& operator=(DefaultMapsFolder const&) = delete;

    std::filesystem::path const& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_oldDir;
};
