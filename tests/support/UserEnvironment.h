#pragma once

#include "TestAudio.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ardix::test
{

/** Sets an environment variable (or removes it, given no value) until this object goes. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, std::optional<std::string> value)
        : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        apply (value);
    }

    ~ScopedVariable() { apply (previous); }

private:
    void apply (const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};

/** A fresh user for the test: HOME and the working directory are new empty folders, and the
    suite's variables are unset. A host process started meanwhile inherits both folders.
    Everything is restored when this object goes. */
class ScopedUserEnvironment
{
public:
    ScopedUserEnvironment()
    {
        home().createDirectory();
        workingDir().createDirectory();
        workingDir().setAsCurrentWorkingDirectory();
    }

    ~ScopedUserEnvironment() { previousWorkingDir.setAsCurrentWorkingDirectory(); }

    juce::File home() const { return temp.folder.getChildFile ("home"); }
    juce::File workingDir() const { return temp.folder.getChildFile ("cwd"); }

private:
    TempFolder temp;
    const juce::File previousWorkingDir { juce::File::getCurrentWorkingDirectory() };
    ScopedVariable homeVariable { "HOME", home().getFullPathName().toStdString() };
    ScopedVariable theme { "ARDIX_THEME", std::nullopt };
    ScopedVariable language { "ARDIX_LANG", std::nullopt };
};

} // namespace ardix::test
