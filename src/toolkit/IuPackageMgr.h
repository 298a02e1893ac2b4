#pragma once
// The resource packages: every file of one extension ("zrr") in one folder
// ("./datafiles"), each a structured-storage file whose storages and streams
// form paths such as "/flex/common/clock.swf". A path is looked up in the
// packages newest first; the first package that holds it supplies all its
// bytes. Names match case-insensitively; leading and doubled slashes (or
// backslashes) are skipped; a path ending in a slash names nothing.
//
// getPackageMgr() returns the program's one manager, scanning "./datafiles"
// on first use. init() and both getData() take the manager's lock, so any
// thread may look entries up; the temporary-file list belongs to the UI thread.

#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzString.h"

#include <cstdint>

class IuPackageMgr {
public:
    virtual ~IuPackageMgr() = default;

    // Scans the folder anew; true when at least one package was found.
    virtual bool init(NzFoundation::CzString folder, NzFoundation::CzString extension) = 0;
    // Appends the entry's bytes from one package to out.
    virtual bool getData(NzFoundation::CzString packagePath, NzFoundation::CzString entryPath,
                         NzFoundation::CzByteStream out) = 0;
    // Appends the entry's bytes from the newest package that holds it.
    virtual bool getData(NzFoundation::CzString entryPath, NzFoundation::CzByteStream out) = 0;
    // Writes the entry to a new temporary file ("PMI" prefix) and returns its
    // path; empty when the entry is missing or empty.
    virtual NzFoundation::CzString extractToTempFile(NzFoundation::CzString entryPath) = 0;
    // Writes the bytes to a new temporary file ("ZR" prefix); empty when there are none.
    virtual NzFoundation::CzString writeTempFile(const void* bytes, uint32_t length) = 0;
    // Deletes every temporary file written so far (the list is kept).
    virtual void deleteTempFiles() = 0;
};

IuPackageMgr* getPackageMgr();
