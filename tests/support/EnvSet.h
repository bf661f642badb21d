// Test helper: an environment variable set (or, with a null value, unset) for the life of an object,
// and put back as it was afterwards.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct TEnvSet
{
    TEnvSet(const char* name, const QByteArray& value)
        : Name(name), Old(qgetenv(name)), Had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~TEnvSet()
    {
        if (Had)
            qputenv(Name, Old);
        else
            qunsetenv(Name);
    }
    TEnvSet(const TEnvSet&) = delete;
    TEnvSet& operator=(const TEnvSet&) = delete;
    const char* Name;
    QByteArray Old;
    bool Had;
};
