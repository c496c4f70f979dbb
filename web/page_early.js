// What the page's start waits for, begun before anything else: the
// workspace's lock, the workspace's database opened and every record in it
// read, and the program compiled as its bytes arrive. index.html carries
// this script in its head (cmake/VexiloWeb.cmake puts it there), so that
// all of it runs while the rest of the page loads; web/page_storage.js and
// web/vexilo_page.js take the results from here.
'use strict';

var vexiloEarly = (function () {
    performance.mark('vexilo: page');
    const DatabaseName = 'vexilo-workspace';
    const DatabaseVersion = 1;
    const Stores = ['files', 'chunks', 'meta'];

    // The workspace's lock: a function that releases it, null when another
    // tab holds it, undefined without the Web Locks API.
    let locked = false;
    const lock = navigator.locks ? new Promise(resolve =>
        navigator.locks.request('vexilo-workspace', { ifAvailable: true }, held => {
            if (!held) return resolve(null);
            locked = true;
            return new Promise(release => resolve(release));
        })) : Promise.resolve(undefined);

    const done = r => new Promise((resolve, reject) => {
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
    });

    function openDatabase(name, version, upgrade) {
        return new Promise((resolve, reject) => {
            const r = version ? indexedDB.open(name, version) : indexedDB.open(name);
            r.onupgradeneeded = () => upgrade && upgrade(r.result);
            r.onsuccess = () => resolve(r.result);
            r.onerror = () => reject(r.error);
            r.onblocked = () => reject(new Error('the storage is held by an older page'));
        });
    }

    // Every record of the database in one transaction, as stored. Read
    // while this tab held the lock, nothing can have been stored since by
    // another tab (lockedBefore); read before, the reader checks.
    function readRecords(db) {
        const lockedBefore = locked;
        const tx = db.transaction(Stores, 'readonly');
        const files = tx.objectStore('files'), chunks = tx.objectStore('chunks');
        return Promise.all([done(files.getAllKeys()), done(files.getAll()), done(chunks.getAllKeys()),
                            done(chunks.getAll()), done(tx.objectStore('meta').get('generation'))])
            .then(([paths, metas, keys, values, generation]) =>
                ({ paths, metas, keys, values, generation: generation || 0, lockedBefore }));
    }

    const database = openDatabase(DatabaseName, DatabaseVersion, d => Stores.forEach(s => d.createObjectStore(s)));
    const records = database.then(readRecords);
    records.then(() => performance.mark('vexilo: records'), () => {});
    // How many stores the database has seen, read once the lock is held:
    // records read before that are good if this is still their number.
    const generationLocked = Promise.all([lock, database]).then(both => both[0] === null ? null :
        done(both[1].transaction(['meta'], 'readonly').objectStore('meta').get('generation')).then(g => g || 0));
    // The program's compiled module; a server that does not say
    // application/wasm gets the slower way.
    const wasm = WebAssembly.compileStreaming(fetch('vexilo.wasm', { credentials: 'same-origin' }))
        .catch(() => fetch('vexilo.wasm', { credentials: 'same-origin' }).then(r => r.arrayBuffer())
            .then(bytes => WebAssembly.compile(bytes)));
    wasm.then(() => performance.mark('vexilo: wasm compiled'), () => {});
    // Their failures are told where they are used.
    for (const p of [records, generationLocked, wasm]) p.catch(() => {});

    return { lock, database, records, generationLocked, wasm, openDatabase, readRecords, done };
})();
