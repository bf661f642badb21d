// The folder listing service: full paths of the entries of a folder that match a mask list, optionally
// through its subfolders, found with a search component of its own.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TFileGrep;

class TDm_Grep : public QObject
{
    Q_OBJECT
public:
    explicit TDm_Grep(QObject* parent = nullptr);
    ~TDm_Grep() override;

    // Fills `list` with the full paths of the entries of `folder` matching `masks` (";"-separated,
    // "*.*" when empty); true when at least one entry was listed.
    bool ListFiles(QStringList& list, const QString& folder, const QString& masks, bool withSubfolders);
    // Handler of Grep_1's found event.
    void Grep_1Found(TFileGrep* sender, const QString& found);
    // Releases the listing of the last call.
    void ReleaseListing();
    // The listing of the last call.
    const QStringList& Listing() const { return FListing; }

    TFileGrep* Grep_1 = nullptr;

private:
    void DataModuleCreate();
    QStringList FListing;
};
