// Answers the program's dialogs from a file, through MORVA_DIALOG_ANSWERS:
// one answer a line ("yes", "no", "cancel", "ok", or a path for a file
// dialog). Nothing is shown while it lives.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

class ScriptedAnswers {
public:
    explicit ScriptedAnswers(std::vector<std::string> const& answers)
    {
        static int s_serial = 0;
        m_path = "/tmp/morva-answers-" + std::to_string(::getpid()) + "-" + std::to_string(++s_serial);
        FILE* file = std::fopen(m_path.c_str(), "w");
        for (auto const& answer : answers)
            std::fprintf(file, "%s\n", answer.c_str());
        std::fclose(file);
        ::setenv("MORVA_DIALOG_ANSWERS", m_path.c_str(), 1);
    }
    ~ScriptedAnswers()
    {
        ::unsetenv("MORVA_DIALOG_ANSWERS");
        std::remove(m_path.c_str());
    }
    ScriptedAnswers(ScriptedAnswers const&) = delete;
    ScriptedAnswers& operator=(ScriptedAnswers const&) = delete;

private:
    std::string m_path;
};
