// MQTT bridge between the register store and an MQTT broker, configured by
// the project's "mqttdef.xml". Result convention: 0 success, -1 failure.
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

/* Starts the bridge thread (called once by PanelcoreInit). */
PANEL_API int InitMqttClient(void);
/* Stops the bridge thread and waits for it (called by PanelcoreCleanUp). */
PANEL_API int DestoryMqttClient(void);

/* ---- Without a broker (tests, tools, benchmarks) ---------------------------
 * These work on the loaded definition while the bridge thread is not
 * running. */

/* Receives a finished payload instead of the broker; 0 when accepted. */
typedef int (*MqttPublishHook)(void *ctx, const char *topic, int qos, int retain, const void *payload, int length);

/* Loads the definition file; 0, or -1 when it cannot be read or has no
 * "mqtt" element. */
PANEL_API int initMqttData(void);
/* Frees the loaded definition. */
PANEL_API void releaseMqttData(void);
/* Runs one publish cycle of the loaded definition, elapsedMs after the
 * previous one, handing every payload to hook. Result: payloads handed over,
 * or -1 when nothing is loaded. */
PANEL_API int hmiMqttPeriodLoopTo(MqttPublishHook hook, void *ctx, int elapsedMs);
/* Applies one incoming message as if it had arrived from the broker.
 * Result: 0 applied, 1 no subscribe topic matches, -1 malformed (dropped). */
PANEL_API int MqttApplyMessage(const char *topic, const void *payload, int length);

PANEL_END_DECLS
