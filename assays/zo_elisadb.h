// zo_elisadb.h - the layout database of strip (ELISA) installations.
#pragma once

// zo_ElisaDB_init: opens the layout database at path (empty: the
// installation's default); 0 or more when usable, negative when it cannot
// be read.
int zo_ElisaDB_init(const char* path);
// zo_ElisaDB_fini: writes back and closes the layout database.
void zo_ElisaDB_fini();
// zo_ElisaDB_create: rebuilds the layout database from its text sources.
void zo_ElisaDB_create();
// zo_ElisaDB_aliases: adds aliases from a CSV file the user chooses to the
// layout database; the number added.
int zo_ElisaDB_aliases();
// zo_elisa_racktype: the strip algorithm (ELISA_ALGOR) of the current
// layout; 0 without a current layout.
int zo_elisa_racktype();
