#pragma once
// The durability every recipient pays in a dispatch run without batching: the gateway
// outcome's status UPDATE, prepared once and committed once per contact, over contacts 1 to
// count. Seconds of wall clock.
class Attachment;

double timedStatusUpdates(Attachment &db, int count);
