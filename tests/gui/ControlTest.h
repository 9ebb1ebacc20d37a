// Helpers for control tests: a private router whose listeners record every
// command under the targets' names, a scene item to select, and mouse
// gestures driven through a control's generator.
#pragma once

#include "gui/MessageGenerator.h"
#include "scene/MessageListener.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"
#include "scene/SceneTestItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Records "<name>:<action>:<args>" for each command a listener receives.
class RecordingListener : public CSMessageListener {
public:
    RecordingListener(std::string id, std::vector<std::string>* log) : id(std::move(id)), log(log) {}
    void ExecuteAction(SString const& action, SString const& args) override
    {
        log->push_back(id + ":" + action.str() + ":" + args.str());
    }
    SString GetListenerID() const override { return id.c_str(); }

    std::string id;
    std::vector<std::string>* log;
};

// A router published as gpMessageRouter while it lives. Names register
// recorders; roles record as their role name ("SelectedObject") and views
// as "View:" + the view's name.
class CommandRecorder {
public:
    explicit CommandRecorder(std::vector<char const*> names = {})
    {
        m_saved = gpMessageRouter;
        gpMessageRouter = &router;
        for (char const* n : names)
            router.RegisterMessageListener(n, Make(n));
        router.SetRoleLookup([this](SCENE_LISTENER role) { return Make(SceneListenerName(role)); });
        router.SetViewLookup([this](SString const& view) { return Make("View:" + view.str()); });
    }
    ~CommandRecorder() { gpMessageRouter = m_saved; }
    CommandRecorder(CommandRecorder const&) = delete;
    CommandRecorder& operator=(CommandRecorder const&) = delete;

    CSMessageRouter router;
    std::vector<std::string> log;

private:
    RecordingListener* Make(std::string const& id)
    {
        for (auto const& l : m_listeners)
            if (l->id == id)
                return l.get();
        m_listeners.push_back(std::make_unique<RecordingListener>(id, &log));
        return m_listeners.back().get();
    }
    std::vector<std::unique_ptr<RecordingListener>> m_listeners;
    CSMessageRouter* m_saved = nullptr;
};

// A left (or right) press at `from`, moves through `path`, release at the end.
inline void Drag(CSMouseMessageGenerator& g, CPoint from, std::vector<CPoint> const& path,
                 EMouseButton button = MOUSE_LEFT)
{
    g.On_MouseDown(button, from);
    CPoint last = from;
    for (CPoint const& p : path) {
        g.On_MouseMove(p);
        last = p;
    }
    g.On_MouseUp(last);
}

// Adds an item with the ID and selects it; the scene's copy.
inline CEditItem* AddSelected(CScene& scene, long id)
{
    SceneTestItem item(id);
    scene.AddItem(&item);
    CEditItem* added = scene.LookUpEditItem(id);
    scene.Select(added);
    return added;
}
