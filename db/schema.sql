-- Brisklane contact database: tables and generators.
-- The database is created with default character set WIN1251, so every text column
-- holds Windows Cyrillic text; a text n column is VARCHAR(n).
-- Statements end with ';'. The creation tool runs them in order and commits after each
-- COMMIT line; this file must stay readable by isql-fb too (it holds only ASCII).

CREATE TABLE LISTGROUPS (
  ID   INTEGER NOT NULL,
  NAME VARCHAR(100) NOT NULL,
  CONSTRAINT PK_LISTGROUPS PRIMARY KEY (ID)
);

-- The column order is significant: columns 1..12 are the contacts grid columns and
-- the RB_FIELDS rows describe them in this order; ID, IDGROUP and IDMESSAGE are never shown.
CREATE TABLE CONTACTS (
  PHONE     VARCHAR(20),
  NAME      VARCHAR(50),
  BIRTHDATE DATE,
  DFIELD    VARCHAR(100),
  EFIELD    VARCHAR(100),
  FFIELD    VARCHAR(100),
  GFIELD    VARCHAR(100),
  SEND      INTEGER,
  DATESEND  DATE,
  TIMESEND  TIME,
  PARTSEND  INTEGER,
  FERROR    INTEGER,
  ID        INTEGER NOT NULL,
  IDGROUP   INTEGER,
  IDMESSAGE INTEGER,
  CONSTRAINT PK_CONTACTS PRIMARY KEY (ID),
  -- Deleting a group deletes its contacts: the program itself deletes only the group row,
  -- after a second confirmation that warns the operator the group still has contacts.
  -- The constraint's index IX_CONTACTS_IDGROUP serves the contacts-of-a-group reads.
  CONSTRAINT FK_CONTACTS_GROUP FOREIGN KEY (IDGROUP) REFERENCES LISTGROUPS (ID)
    ON DELETE CASCADE USING INDEX IX_CONTACTS_IDGROUP
);

CREATE TABLE TEMPLATE (
  FTEXT VARCHAR(2000),
  ID    INTEGER NOT NULL,
  NAME  VARCHAR(100) NOT NULL,
  CONSTRAINT PK_TEMPLATE PRIMARY KEY (ID)
);

CREATE TABLE LISTFILT (
  ID   INTEGER NOT NULL,
  FILT VARCHAR(500) NOT NULL,
  NAME VARCHAR(30) NOT NULL,
  CONSTRAINT PK_LISTFILT PRIMARY KEY (ID)
);

-- Descriptors of the twelve contacts grid columns, always read ORDER BY ID: a row's place
-- in that order is its column's place in the grid and in every contact query.
CREATE TABLE RB_FIELDS (
  FORTEMP  VARCHAR(10) NOT NULL,
  FTYPE    INTEGER NOT NULL,
  FVISIBLE INTEGER,
  FWIDTH   INTEGER,
  ID       INTEGER NOT NULL,
  NAMEDISP VARCHAR(30) NOT NULL,
  NAMEDS   VARCHAR(20) NOT NULL,
  TEMPL    INTEGER NOT NULL,
  CONSTRAINT PK_RB_FIELDS PRIMARY KEY (ID)
);

-- The filter builder gives each operator its meaning by its place in ID order.
CREATE TABLE RB_OPER (
  FTYPE INTEGER NOT NULL,
  ID    INTEGER NOT NULL,
  NAME  VARCHAR(30) NOT NULL,
  CONSTRAINT PK_RB_OPER PRIMARY KEY (ID)
);

CREATE TABLE RB_OPTIONS (
  GSMLOG     INTEGER,
  GSMTIME    INTEGER,
  ID         INTEGER NOT NULL,
  LOGFILE    VARCHAR(200),
  SHBLANCE   DOUBLE PRECISION,
  SHFROM     VARCHAR(30),
  SHLOGIN    VARCHAR(30),
  SHPASSWORD VARCHAR(30),
  COMBIT     INTEGER,
  COMCONTROL INTEGER,
  COMPARITY  INTEGER,
  COMRATE    INTEGER,
  COMSTOPBIT INTEGER,
  EMLOGIN    VARCHAR(30),
  EMPASS     VARCHAR(30),
  EMPOP      VARCHAR(30),
  -- The sending limits: gateway messages in flight at once (1..256, NULL: 16) and at most
  -- so many messages a second (0 or NULL: no cap). An older database gets these columns
  -- added at the program's start.
  INFLIGHT   INTEGER,
  RATECAP    INTEGER,
  -- How numbers are read before a message leaves: COUNTRY, the default country's region code
  -- ("RU"; NULL or empty: the system's locale, else RU); PHONEFORM, what the gateway gets
  -- (0 or NULL: the number as stored; 1: its E.164 form).
  COUNTRY    VARCHAR(2),
  PHONEFORM  INTEGER,
  -- Quiet hours: messages leave only between QUIETFROM and QUIETTO ("HH:MM"; a window
  -- that ends before it starts runs over midnight). Either empty, or both the same: no
  -- quiet hours.
  QUIETFROM  VARCHAR(5),
  QUIETTO    VARCHAR(5),
  -- How the modem sends a text longer than one SMS: 0 or NULL, numbered separate messages;
  -- 1, one message on the phone (concatenated parts with a user data header).
  LONGTEXTS  INTEGER,
  -- 1: the modem asks the network for a status report of every part sent; 0 or NULL: not.
  GSMREPORTS INTEGER,
  -- The SMPP account (the SMPP sub-page): the SMSC's host and port (NULL: 2775), the bind's
  -- system_id, password (plain text, like SHPASSWORD) and system_type, the source address
  -- with its TON (NULL: 5, alphanumeric) and NPI (NULL: 0); SMPPBIND 0 transmitter, 1 or NULL
  -- transceiver; SMPPWINDOW, submit_sm requests in flight (NULL: 10); SMPPRATE, at most so
  -- many a second (0 or NULL: no cap); SMPPENQUIRE, seconds of quiet before enquire_link
  -- (NULL: 30); SMPPTLS and SMPPREPORTS, 1 on (TLS; a delivery receipt for every part).
  SMPPHOST    VARCHAR(255),
  SMPPPORT    INTEGER,
  SMPPSYSID   VARCHAR(15),
  SMPPPASS    VARCHAR(8),
  SMPPSYSTYPE VARCHAR(12),
  SMPPSOURCE  VARCHAR(20),
  SMPPTON     INTEGER,
  SMPPNPI     INTEGER,
  SMPPBIND    INTEGER,
  SMPPWINDOW  INTEGER,
  SMPPRATE    INTEGER,
  SMPPENQUIRE INTEGER,
  SMPPTLS     INTEGER,
  SMPPREPORTS INTEGER,
  CONSTRAINT PK_RB_OPTIONS PRIMARY KEY (ID)
);

-- New keys are taken with GEN_ID(name, 1) when a row is created; cancelled rows leave gaps.
CREATE GENERATOR GEN_LISTGROUPS_ID;
CREATE GENERATOR GEN_CONTACTS_ID;
CREATE GENERATOR GEN_TEMPLATE_ID;
CREATE GENERATOR GEN_LISTFILT_ID;
CREATE GENERATOR GEN_RB_OPTIONS_ID;

COMMIT;

-- The dispatch journal: one row per run and one per recipient of a run. A recipient is
-- committed "in flight" before its message leaves and gets its outcome after, so whatever
-- moment the program dies at, the journal tells which recipients may have got the message.
-- The contact rows keep their status columns as before; the journal is the run's history.
-- A database made before the journal gets these objects added at the program's start
-- (brisklane-mkdb --upgrade does the same by hand).
-- CHANNEL: 0 gateway, 1 modem, 2 SMPP. STATE: 0 running, 1 finished, 2 stopped, 3 failed,
-- 4 interrupted (the program died). PARENT: the run whose refused recipients this one
-- sends again. Scope and filter are kept as the run was started. ATTACHMENT and OPERATOR: the
-- connection and the login of the program sending it, while it is running; a running run
-- whose connection is gone was left by a program that died.
CREATE TABLE DISPATCH_RUNS (
  ID        INTEGER NOT NULL,
  STARTED   TIMESTAMP NOT NULL,
  ENDED     TIMESTAMP,
  CHANNEL   INTEGER NOT NULL,
  STATE     INTEGER NOT NULL,
  FTEXT     VARCHAR(8000),
  TRANSLIT  INTEGER NOT NULL,
  ALLGROUPS INTEGER NOT NULL,
  IDGROUP   INTEGER,
  FILT      VARCHAR(4000),
  PARENT    INTEGER,
  ATTACHMENT BIGINT,
  OPERATOR  VARCHAR(63),
  CONSTRAINT PK_DISPATCH_RUNS PRIMARY KEY (ID)
);

-- STATE: 0 waiting, 1 in flight, 2 accepted, 3 refused, 4 unknown (in flight when the
-- program died: it may have gone out), 5 skipped, 6 delivered (accepted, then reported
-- delivered by the gateway). STAMP: when the state last changed. No foreign key to
-- CONTACTS: a deleted contact keeps its history.
CREATE TABLE DISPATCH_ITEMS (
  RUNID     INTEGER NOT NULL,
  CONTACTID INTEGER NOT NULL,
  PHONE     VARCHAR(20),
  STATE     INTEGER NOT NULL,
  FERROR    INTEGER,
  IDMESSAGE INTEGER,
  PARTS     INTEGER,
  STAMP     TIMESTAMP,
  -- The message references the modem gave the parts sent ("12,13"), for its status reports.
  MODEMREFS VARCHAR(1024),
  -- The message ids the SMSC gave the parts sent ("5a1f,5a20"), for its delivery receipts.
  SMPPIDS   VARCHAR(2000),
  -- The receipt that settled it, as the SMSC worded it ("UNDELIV err:001").
  RECEIPT   VARCHAR(40),
  CONSTRAINT PK_DISPATCH_ITEMS PRIMARY KEY (RUNID, CONTACTID)
);
-- No index on STATE: a recipient's state changes twice as it is sent, and every index page
-- written costs the commit of each recipient more. The refresh starts from CONTACTS.
-- Continuing a run leaves out the contacts that a later run has taken, and the refresh finds
-- the item of a contact's last message.
CREATE INDEX IX_DISPATCH_ITEMS_CONTACT ON DISPATCH_ITEMS (CONTACTID);

CREATE GENERATOR GEN_DISPATCH_RUNS_ID;

COMMIT;

-- The opt-out list: numbers that never receive a message, in the form they are compared in
-- (see OptOutList). ADDED: when the number was put on the list.
CREATE TABLE OPT_OUTS (
  PHONE VARCHAR(20) NOT NULL,
  ADDED TIMESTAMP,
  CONSTRAINT PK_OPT_OUTS PRIMARY KEY (PHONE)
);

COMMIT;
