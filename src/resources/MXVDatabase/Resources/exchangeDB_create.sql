CREATE TABLE meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE image (
    id INTEGER NOT NULL PRIMARY KEY,
    image BLOB,
    image_ct TEXT,
    image_width INT,
    image_height INT,
    thumbnail BLOB,
    thumbnail_ct TEXT,
    thumbnail_width INT,
    thumbnail_height INT
);

CREATE TABLE entry (
    id INTEGER NOT NULL PRIMARY KEY,
    locked INTEGER,
    persistent_document BLOB,
    persistent_document_ct TEXT,
    number TEXT,
    inspection_date DATE,
    inspection_time_from TIME,
    inspection_time_to TIME,
    env_time TIME,
    env_weather1 TEXT,
    env_weather2 TEXT,
    env_weather3 TEXT,
    env_temperature TEXT,
    env_humidity TEXT,
    progress TEXT,
    deficiencies TEXT,
    tests TEXT,
    interventions TEXT,
    special_incidents TEXT,
    construction_material_sample INTEGER,
    notice TEXT,
    print_notice INTEGER,
    print_telephone_notice INTEGER,
    progress_audio_id INTEGER,
    user_id TEXT,
    creation_date DATETIME,
    exported_by_app INTEGER
);

CREATE TABLE entry_attendee (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    company_id INTEGER,
    comment TEXT,
    pos INTEGER
);

CREATE TABLE entry_workforce (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    company_id INTEGER,
    comment TEXT,
    person_count INTEGER,
    person_type TEXT,
    man_hours REAL,
    pos INTEGER
);

CREATE TABLE entry_time_recording (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    workforce_id INTEGER,
    person_count INTEGER,
    person_type TEXT,
    time_from TIME,
    time_to TIME,
    breaks INTEGER,
    hours REAL,
    pos INTEGER
);

CREATE TABLE entry_progress (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    type INTEGER,
    description TEXT,
    company_id INTEGER,
    date DATE,
    roomname TEXT,
    roombook_number TEXT,
    pos INTEGER,
    image_cnt INTEGER
);

CREATE TABLE entry_photo (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    pos INTEGER,
    type INTEGER,
    photo_image_id INTEGER,
    caption TEXT,
    comment TEXT,
    company_id INTEGER,
    date DATE,
    relation_id INTEGER
);

CREATE TABLE entry_task (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    type INTEGER,
    description TEXT,
    company_id INTEGER,
    pos INTEGER
);

CREATE TABLE entry_constructionmeasure (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    description TEXT,
    timefrom TIME,
    timeto TIME,
    company_id INTEGER,
    location TEXT,
    kks TEXT,
    pos INTEGER
);

CREATE TABLE entry_constructionmaterial (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    material TEXT,
    quantity REAL,
    unit TEXT,
    process TEXT,
    company_id INTEGER,
    material_temperature INTEGER,
    conditions TEXT,
    workflow TEXT,
    note TEXT,
    document TEXT,
    pos INTEGER
);

CREATE TABLE entry_scheduleddelivery (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    deliverynumber TEXT,
    deliveryindex TEXT,
    deliverydate DATE,
    company_id INTEGER,
    comment TEXT,
    document TEXT,
    pos INTEGER
);

CREATE TABLE entry_telephone_notice (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    description TEXT,
    company_id INTEGER,
    time TIME,
    pos INTEGER
);

CREATE TABLE entry_concern (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    description TEXT,
    company_id INTEGER,
    pos INTEGER
);

CREATE TABLE entry_equipment (
    id INTEGER NOT NULL PRIMARY KEY,
    entry_id INTEGER,
    equipment TEXT,
    operating_zone TEXT,
    company_id INTEGER,
    entry_time TIME,
    exit_time TIME,
    operating_time INTEGER,
    downtime INTEGER,
    downtime_reasons TEXT,
    comment TEXT,
    pos INTEGER
);

CREATE TABLE audio (
    id INTEGER NOT NULL PRIMARY KEY,
    recording BLOB,
    recording_date DATE,
    recording_time TIME,
    recording_status INTEGER
);

CREATE TABLE mxv (
    id INTEGER NOT NULL PRIMARY KEY,
    name VARCHAR (64),
    headline_left TEXT,
    headline_center TEXT,
    headline_right TEXT,
    footer_left TEXT,
    footer_center TEXT,
    footer_right TEXT,
    createdate DATETIME
);

CREATE TABLE company (
    id INTEGER NOT NULL PRIMARY KEY,
    type VARCHAR (64),
    category INTEGER,
    firstname VARCHAR (64),
    lastname VARCHAR (64),
    company VARCHAR (128),
    street VARCHAR (128),
    plz VARCHAR (16),
    city VARCHAR (64),
    telephone VARCHAR (64),
    telefax VARCHAR (64),
    mobile VARCHAR (64),
    email VARCHAR (128),
    pos INTEGER
);
