#!/usr/bin/env node
// A small SMSC for the tests and benchmarks: SMPP 3.4 on 127.0.0.1, scripted by a JSON scenario,
// writing every PDU it receives as one JSON line to a record file.
//
//   node smsc.js --scenario FILE --record FILE [--port N] [--watch-stdin]
//
// The first line on stdout is "listening PORT" (port 0 asks for a free port). --watch-stdin ends
// the peer when its standard input closes, so a test that dies takes its peer along.
// The scenario's keys are described in README.md beside this file.
'use strict';

const fs = require('fs');
const smpp = require('smpp');

// Keep short_message and message_payload as the bytes that came: the record shows them in hex
// and decodes them itself (the UDH and the text).
delete smpp.commands.submit_sm.params.short_message.filter;
delete smpp.commands.deliver_sm.params.short_message.filter;
delete smpp.tlvs.message_payload.filter;

function parseArguments(argv) {
  const options = { port: 0, scenario: null, record: null, watchStdin: false };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i];
    if (name === '--watch-stdin') options.watchStdin = true;
    else if (name === '--port') options.port = Number(argv[++i]);
    else if (name === '--scenario') options.scenario = argv[++i];
    else if (name === '--record') options.record = argv[++i];
    else throw new Error('unknown argument ' + name);
  }
  if (!options.record) throw new Error('--record FILE is required');
  return options;
}

const options = parseArguments(process.argv.slice(2));
const scenario = options.scenario ? JSON.parse(fs.readFileSync(options.scenario, 'utf8')) : {};
const started = Date.now();

// An SMPP status by name ("ESME_RTHROTTLED") or number.
function statusOf(value) {
  if (typeof value === 'number') return value;
  if (value in smpp.errors) return smpp.errors[value];
  throw new Error('unknown command status ' + value);
}

// {"3": x, "5-7": y} -> lookup by a 1-based number.
function numberTable(table) {
  const entries = Object.entries(table || {}).map(([key, value]) => {
    const [from, to] = String(key).split('-').map(Number);
    return { from, to: Number.isNaN(to) || to === undefined ? from : to, value };
  });
  return (n) => {
    for (const e of entries) if (n >= e.from && n <= e.to) return e.value;
    return undefined;
  };
}

// Seeded so a shuffled answer order repeats from run to run.
let seed = scenario.seed === undefined ? 1 : scenario.seed;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}

// ---- the record -------------------------------------------------------------------------------

const summaryMode = !!scenario.summary;
const recordFd = fs.openSync(options.record, 'w');
const counts = { connections: 0, submit_ok: 0, submit_refused: 0, max_outstanding: 0, deliver_sm_sent: 0, receipts_waiting: 0, commands: {} };
let summaryDirty = false;

function record(line) {
  if (summaryMode) {
    summaryDirty = true;
    return;
  }
  line.ms = Date.now() - started;
  fs.writeSync(recordFd, JSON.stringify(line) + '\n');
}

function writeSummary() {
  if (!summaryMode) return;
  summaryDirty = false;
  const text = JSON.stringify(Object.assign({ summary: true, ms: Date.now() - started }, counts)) + '\n';
  fs.ftruncateSync(recordFd, 0);
  fs.writeSync(recordFd, text, 0);
}
if (summaryMode) {
  writeSummary();
  setInterval(() => { if (summaryDirty) writeSummary(); }, scenario.summary_interval_ms || 200).unref();
}

function count(name) {
  counts.commands[name] = (counts.commands[name] || 0) + 1;
}

// ---- texts ------------------------------------------------------------------------------------

// The concatenation element of a user data header: 8-bit (IEI 0) or 16-bit (IEI 8) reference.
function decodeUdh(bytes) {
  const length = bytes[0];
  const result = { length, ref: null, total: null, seq: null };
  let i = 1;
  while (i + 1 < length + 1) {
    const iei = bytes[i], iel = bytes[i + 1];
    const data = bytes.slice(i + 2, i + 2 + iel);
    if (iei === 0x00 && iel === 3) Object.assign(result, { ref: data[0], total: data[1], seq: data[2], ref_bits: 8 });
    else if (iei === 0x08 && iel === 4) Object.assign(result, { ref: data.readUInt16BE(0), total: data[2], seq: data[3], ref_bits: 16 });
    i += 2 + iel;
  }
  return result;
}

// data_coding 0: GSM 7-bit, one septet per octet (unpacked); 8: UCS-2 big-endian.
function decodeText(bytes, dataCoding) {
  const coding = dataCoding & 0x0f;
  if (coding === 8) {
    const even = Buffer.from(bytes.slice(0, bytes.length - (bytes.length % 2)));
    return even.swap16().toString('utf16le');
  }
  if (coding === 0) return smpp.gsmCoder.decode(bytes, 0);
  return bytes.toString('latin1');
}

function describeMessage(pdu) {
  let bytes = pdu.short_message || Buffer.alloc(0);
  if (!bytes.length && pdu.message_payload) bytes = pdu.message_payload;
  const line = { short_message: bytes.toString('hex'), udh: null };
  let body = bytes;
  if ((pdu.esm_class & 0x40) && bytes.length) {
    line.udh = decodeUdh(bytes);
    body = bytes.slice(bytes[0] + 1);
  }
  line.text = decodeText(body, pdu.data_coding);
  return line;
}

// ---- message ids ------------------------------------------------------------------------------

let nextId = scenario.first_id === undefined ? 1 : scenario.first_id;

function formatId(number, form) {
  form = form || {};
  let text = form.form === 'decimal' ? String(number) : number.toString(16);
  text = form.case === 'upper' ? text.toUpperCase() : text.toLowerCase();
  if (form.width) text = text.padStart(form.width, '0');
  return (form.prefix || '') + text;
}

// ---- receipts ---------------------------------------------------------------------------------

const receiptsSetting = scenario.receipts || {};
const receiptsWhen = receiptsSetting.send || 'registered';
const statBySubmit = numberTable(receiptsSetting.by_submit);
const statByDestination = receiptsSetting.by_destination || {};
const waitingReceipts = []; // for a system_id with no receiving session yet
const sessions = new Set();

function smppTime(date) {
  const two = (n) => String(n).padStart(2, '0');
  return two(date.getUTCFullYear() % 100) + two(date.getUTCMonth() + 1) + two(date.getUTCDate()) +
    two(date.getUTCHours()) + two(date.getUTCMinutes());
}

function wantsReceipt(pdu) {
  if (receiptsWhen === 'never') return false;
  if (receiptsWhen === 'always') return true;
  return (pdu.registered_delivery & 0x03) !== 0;
}

function makeReceipt(submit, number, idNumber, submitted) {
  const stat = statByDestination[submit.destination_addr] || statBySubmit(number) || receiptsSetting.stat || 'DELIVRD';
  const delivered = stat === 'DELIVRD';
  const id = formatId(idNumber, scenario.receipt_id || scenario.message_id);
  const err = delivered ? '000' : (receiptsSetting.err || '001');
  // The first 20 characters, kept to printable ASCII as the receipt travels in the default alphabet.
  const text = describeMessage(submit).text.slice(0, 20).replace(/[^\x20-\x7e]/g, '?');
  const body = 'id:' + id + ' sub:001 dlvrd:' + (delivered ? '001' : '000') +
    ' submit date:' + smppTime(submitted) + ' done date:' + smppTime(new Date()) +
    ' stat:' + stat + ' err:' + err + ' text:' + text;
  const fields = {
    source_addr_ton: submit.dest_addr_ton,
    source_addr_npi: submit.dest_addr_npi,
    source_addr: submit.destination_addr,
    dest_addr_ton: submit.source_addr_ton,
    dest_addr_npi: submit.source_addr_npi,
    destination_addr: submit.source_addr,
    esm_class: 0x04,
    data_coding: 0,
    short_message: Buffer.from(body, 'latin1'),
  };
  if (receiptsSetting.tlvs) {
    fields.receipted_message_id = id;
    fields.message_state = { DELIVRD: 2, EXPIRED: 3, DELETED: 4, UNDELIV: 5, ACCEPTD: 6, UNKNOWN: 7, REJECTD: 8 }[stat] || 7;
  }
  return { systemId: submit.systemId, id, stat, fields };
}

function receiverFor(systemId, preferred) {
  if (preferred && !preferred.closed && preferred.receives) return preferred;
  for (const s of sessions) if (!s.closed && s.receives && s.systemId === systemId) return s;
  return null;
}

function deliverReceipt(receipt, preferred) {
  const session = receiverFor(receipt.systemId, preferred);
  if (!session) {
    waitingReceipts.push(receipt);
    counts.receipts_waiting = waitingReceipts.length;
    return;
  }
  const pdu = new smpp.PDU('deliver_sm', receipt.fields);
  session.smpp.send(pdu);
  session.receiptsBySequence.set(pdu.sequence_number, receipt);
  counts.deliver_sm_sent++;
  summaryDirty = true;
}

function deliverWaitingReceipts(session) {
  const mine = waitingReceipts.filter((r) => r.systemId === session.systemId);
  for (const r of mine) waitingReceipts.splice(waitingReceipts.indexOf(r), 1);
  counts.receipts_waiting = waitingReceipts.length;
  for (const r of mine) deliverReceipt(r, session);
}

// ---- submissions ------------------------------------------------------------------------------

const submitStatus = numberTable(scenario.submit_status);
const dropAfter = new Set(scenario.drop_after_submits || []);
const bindStatus = numberTable(scenario.bind_status);
const responseDelay = scenario.response_delay_ms || 0;
const order = scenario.response_order || 'in';
const orderGroup = scenario.order_group || 1;
const orderFlushMs = scenario.order_flush_ms === undefined ? 100 : scenario.order_flush_ms;
let submitCount = 0;
let bindCount = 0;
let connectionCount = 0;

function accountError(pdu) {
  const accounts = scenario.accounts;
  if (!accounts || !accounts.length) return 0;
  const account = accounts.find((a) => a.system_id === pdu.system_id);
  if (!account) return smpp.errors.ESME_RINVSYSID;
  if (account.password !== pdu.password) return smpp.errors.ESME_RINVPASWD;
  return 0;
}

class PeerSession {
  constructor(smppSession) {
    this.smpp = smppSession;
    this.number = ++connectionCount;
    this.systemId = null;
    this.bound = false;
    this.receives = false;
    this.closed = false;
    this.dropped = false;
    this.outstanding = 0; // submit_sm received and not yet answered
    this.held = []; // answers waiting to be given out of order
    this.flushTimer = null;
    this.receiptsBySequence = new Map();
    sessions.add(this);
    counts.connections++;
    record({ event: 'connect', conn: this.number });

    // Answers leave as they are given: Nagle's algorithm would hold each small answer until
    // the client's delayed acknowledgement of the one before.
    if (smppSession.socket.setNoDelay) smppSession.socket.setNoDelay(true);
    smppSession.on('pdu', (pdu) => this.onPdu(pdu));
    smppSession.on('error', (error) => {
      if (!this.closed) record({ event: 'error', conn: this.number, text: String(error.message || error) });
    });
    smppSession.on('close', () => {
      if (this.closed) return;
      this.closed = true;
      if (this.flushTimer) clearTimeout(this.flushTimer);
      sessions.delete(this);
      record({ event: 'close', conn: this.number });
    });
    if (scenario.send_enquire_link_ms) {
      const timer = setInterval(() => {
        if (this.closed) clearInterval(timer);
        else if (this.bound) this.smpp.send(new smpp.PDU('enquire_link'));
      }, scenario.send_enquire_link_ms);
    }
  }

  base(pdu) {
    return { conn: this.number, command: pdu.command, seq: pdu.sequence_number, status: pdu.command_status };
  }

  onPdu(pdu) {
    // After a drop the library may still hand over PDUs it had read: the client never gets an
    // answer to them, so they are not counted as received.
    if (this.dropped) return;
    count(pdu.command);
    switch (pdu.command) {
      case 'bind_transmitter':
      case 'bind_receiver':
      case 'bind_transceiver':
        return this.onBind(pdu);
      case 'submit_sm':
        return this.onSubmit(pdu);
      case 'deliver_sm_resp': {
        const receipt = this.receiptsBySequence.get(pdu.sequence_number);
        this.receiptsBySequence.delete(pdu.sequence_number);
        return record(Object.assign(this.base(pdu), receipt ? { receipt_id: receipt.id, stat: receipt.stat } : {}));
      }
      case 'enquire_link':
        record(this.base(pdu));
        if (scenario.answer_enquire_link !== false) this.smpp.send(pdu.response());
        return;
      case 'unbind':
        record(this.base(pdu));
        this.smpp.send(pdu.response());
        this.bound = false;
        writeSummary();
        return;
      default:
        record(this.base(pdu));
        if (pdu.command === 'unknown') this.smpp.send(pdu.response()); // generic_nack ESME_RINVCMDID
        else if (!pdu.isResponse() && pdu.command !== 'outbind' && pdu.command !== 'alert_notification') {
          this.smpp.send(pdu.response({ command_status: smpp.errors.ESME_RINVCMDID }));
        }
    }
  }

  onBind(pdu) {
    const number = ++bindCount;
    const line = Object.assign(this.base(pdu), {
      system_id: pdu.system_id, password: pdu.password, system_type: pdu.system_type,
      interface_version: pdu.interface_version, addr_ton: pdu.addr_ton, addr_npi: pdu.addr_npi,
      address_range: pdu.address_range, bind: number,
    });
    let status = this.bound ? smpp.errors.ESME_RALYBND : accountError(pdu);
    const scripted = bindStatus(number);
    if (!status && scripted !== undefined) status = statusOf(scripted);
    line.answer = status;
    record(line);
    if (status) {
      this.smpp.send(pdu.response({ command_status: status }));
      return;
    }
    this.bound = true;
    this.systemId = pdu.system_id;
    this.receives = pdu.command !== 'bind_transmitter';
    this.transmits = pdu.command !== 'bind_receiver';
    this.smpp.send(pdu.response({ system_id: scenario.smsc_system_id || 'LocalSMSC' }));
    if (this.receives) deliverWaitingReceipts(this);
  }

  onSubmit(pdu) {
    const number = ++submitCount;
    this.outstanding++;
    counts.max_outstanding = Math.max(counts.max_outstanding, this.outstanding);
    const drop = dropAfter.has(number);
    let status = this.bound && this.transmits ? 0 : smpp.errors.ESME_RINVBNDSTS;
    const scripted = submitStatus(number);
    if (!status && scripted !== undefined) status = scripted === 'generic_nack' ? 'generic_nack' : statusOf(scripted);
    const idNumber = status || drop ? null : nextId++;
    if (!summaryMode) {
      const line = Object.assign(this.base(pdu), {
        submit: number, outstanding: this.outstanding,
        service_type: pdu.service_type,
        source_addr_ton: pdu.source_addr_ton, source_addr_npi: pdu.source_addr_npi, source_addr: pdu.source_addr,
        dest_addr_ton: pdu.dest_addr_ton, dest_addr_npi: pdu.dest_addr_npi, destination_addr: pdu.destination_addr,
        esm_class: pdu.esm_class, data_coding: pdu.data_coding, registered_delivery: pdu.registered_delivery,
      }, describeMessage(pdu));
      line.answer = drop ? 'dropped' : status;
      if (idNumber !== null && !drop) line.message_id = formatId(idNumber, scenario.message_id);
      record(line);
    } else {
      summaryDirty = true;
    }
    if (drop) {
      // The connection goes with this request unanswered, and every answer still held on it.
      this.dropped = true;
      this.smpp.destroy();
      return;
    }
    const answer = { pdu, status, idNumber, number, submitted: new Date() };
    if (order === 'in' && orderGroup <= 1) this.answer(answer);
    else this.hold(answer);
  }

  hold(answer) {
    this.held.push(answer);
    if (this.held.length >= orderGroup) return this.releaseHeld();
    if (!this.flushTimer) this.flushTimer = setTimeout(() => this.releaseHeld(), orderFlushMs);
  }

  releaseHeld() {
    if (this.flushTimer) clearTimeout(this.flushTimer);
    this.flushTimer = null;
    const group = this.held.splice(0);
    if (order === 'reverse') group.reverse();
    else if (order === 'shuffle') {
      for (let i = group.length - 1; i > 0; i--) {
        const j = Math.floor(random() * (i + 1));
        [group[i], group[j]] = [group[j], group[i]];
      }
    }
    for (const answer of group) this.answer(answer);
  }

  answer(answer) {
    const give = () => {
      if (this.closed || this.dropped) return;
      this.outstanding--;
      const { pdu, status, idNumber } = answer;
      if (status) counts.submit_refused++;
      else counts.submit_ok++;
      if (status === 'generic_nack') {
        this.smpp.send(new smpp.PDU('generic_nack', { sequence_number: pdu.sequence_number, command_status: smpp.errors.ESME_RSYSERR }));
        return;
      }
      if (status) {
        this.smpp.send(pdu.response({ command_status: status }));
        return;
      }
      this.smpp.send(pdu.response({ message_id: formatId(idNumber, scenario.message_id) }));
      if (!wantsReceipt(pdu)) return;
      pdu.systemId = this.systemId;
      const receipt = makeReceipt(pdu, answer.number, idNumber, answer.submitted);
      const delay = receiptsSetting.delay_ms || 0;
      if (delay) setTimeout(() => deliverReceipt(receipt, this), delay);
      else deliverReceipt(receipt, this);
    };
    if (responseDelay) setTimeout(give, responseDelay);
    else give();
  }
}

// ---- the server -------------------------------------------------------------------------------

const serverOptions = {};
if (scenario.tls) {
  // true: the self-signed pair kept beside this script, made for 127.0.0.1 alone.
  const pair = scenario.tls === true ? { key: __dirname + '/tls/key.pem', cert: __dirname + '/tls/cert.pem' } : scenario.tls;
  serverOptions.key = fs.readFileSync(pair.key);
  serverOptions.cert = fs.readFileSync(pair.cert);
}
const server = smpp.createServer(serverOptions, (session) => new PeerSession(session));
server.on('error', (error) => {
  process.stderr.write('smsc: ' + error.message + '\n');
  process.exit(1);
});
server.listen(options.port, '127.0.0.1', () => {
  process.stdout.write('listening ' + server.address().port + '\n');
});

function finish() {
  writeSummary();
  fs.closeSync(recordFd);
  process.exit(0);
}
process.on('SIGTERM', finish);
process.on('SIGINT', finish);
if (options.watchStdin) {
  process.stdin.on('end', finish);
  process.stdin.on('error', finish);
  process.stdin.resume();
}
