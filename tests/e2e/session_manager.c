/* A desktop session manager (X session management, XSMP) for the checks: it serves the clients
   that connect, and ends the session when its standard input says "logout": it asks each client
   to save for the session's end (both kinds of state, a shutdown, interaction allowed as desktops
   allow it), and tells each to die once it says it has saved. It prints the SESSION_MANAGER value
   for the clients first, then a line for each thing a client does. The session goes on when the
   input ends. */
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Runs a session manager in one thread, from a poll loop in main over standard input, the
   listening sockets and the accepted connections. Bytes from a client go to IceProcessMessages,
   which calls back into the functions that newClient hands the library. A client goes from
   registerClient, through saves answered in saveYourselfDone, to closeConnection. logOut sets
   loggingOut, which changes the answer to a finished save from complete to die. Connections and
   registered clients sit in two separate tables of 16 entries, and both fill a gap by moving the
   last entry into it. */
enum { MOST = 16 };

static IceListenObj *listeners;
static int listenerCount;
static IceConn connections[MOST];
static int connectionCount;
static SmsConn clients[MOST];
static int clientCount;
/* Goes from 0 to 1 in logOut and stays there, so a client that registers later is told to die as
   soon as its first save is done. */
static int loggingOut;

static void say(const char *what)
{
    /* The flush sends each line out at once: stdout into a pipe is block buffered, and a reader
       would otherwise wait for lines that sit here. */
    printf("%s\n", what);
    fflush(stdout);
}

/* Clients of this user on this machine need no cookie. */
static Bool anyHost(char *host)
{
    (void)host;
    return True;
}

static Status registerClient(SmsConn client, SmPointer data, char *previousId)
{
    (void)data;
    char *id = SmsGenerateClientID(client);
    char fallback[] = "pagewick-check-client";
    SmsRegisterClientReply(client, id != NULL ? id : fallback);
    free(id);
    free(previousId);
    /* As the protocol asks of a client new to the session: a first save of its own state. */
    SmsSaveYourself(client, SmSaveLocal, False, SmInteractStyleNone, False);
    if (clientCount < MOST)
        clients[clientCount++] = client;
    say("registered");
    return 1;
}

static void interactRequest(SmsConn client, SmPointer data, int dialogType)
{
    (void)data;
    say(dialogType == SmDialogError ? "interaction requested for an error" : "interaction requested");
    SmsInteract(client);
}

static void interactDone(SmsConn client, SmPointer data, Bool cancelShutdown)
{
    (void)client;
    (void)data;
    say(cancelShutdown ? "interaction done, the logout cancelled" : "interaction done");
}

static void saveYourselfRequest(SmsConn client, SmPointer data, int saveType, Bool shutdown, int interactStyle,
                                Bool fast, Bool global)
{
    (void)client, (void)data, (void)saveType, (void)shutdown, (void)interactStyle, (void)fast, (void)global;
}

static void phase2Request(SmsConn client, SmPointer data)
{
    (void)data;
    SmsSaveYourselfPhase2(client);
}

static void saveYourselfDone(SmsConn client, SmPointer data, Bool success)
{
    (void)data;
    say(success ? "saved" : "not saved");
    /* The first save after registering gets a completion, which lets the client carry on; at
       logout even a failed save leads to die. */
    if (loggingOut) {
        SmsDie(client);
        say("told to die");
    } else {
        SmsSaveComplete(client);
    }
}

/* Order is not kept: with A, B, C in the table, forgetting A leaves C, B and a count of 2. A
   client that is not there changes nothing. */
static void forget(SmsConn client)
{
    for (int i = 0; i < clientCount; ++i) {
        if (clients[i] == client) {
            clients[i] = clients[--clientCount];
            return;
        }
    }
}

/* The connection is fetched before SmsCleanUp frees the client. The entry in connections stays for
   main to remove, once IceProcessMessages reports the connection closed. */
static void closeConnection(SmsConn client, SmPointer data, int count, char **reasons)
{
    (void)data;
    SmFreeReasons(count, reasons);
    IceConn connection = SmsGetIceConnection(client);
    forget(client);
    SmsCleanUp(client);
    /* Without this, closing would first negotiate with the other side instead of shutting down at
       once. */
    IceSetShutdownNegotiation(connection, False);
    IceCloseConnection(connection);
    say("closed");
}

/* The list and its properties belong to this callback; SmFreeProperty frees one property and not
   the array, so the array goes last. */
static void setProperties(SmsConn client, SmPointer data, int count, SmProp **properties)
{
    (void)client, (void)data;
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    free(properties);
}

static void deleteProperties(SmsConn client, SmPointer data, int count, char **names)
{
    (void)client, (void)data;
    for (int i = 0; i < count; ++i)
        free(names[i]);
    free(names);
}

static void getProperties(SmsConn client, SmPointer data)
{
    (void)data;
    /* setProperties keeps nothing, so the answer is an empty list. */
    SmsReturnProperties(client, 0, NULL);
}

static Status newClient(SmsConn client, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks,
                        char **failure)
{
    (void)client, (void)data, (void)failure;
    memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = phase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

static void dropConnection(int index)
{
    connections[index] = connections[--connectionCount];
}

static void logOut(void)
{
    loggingOut = 1;
    say(clientCount > 0 ? "logging out" : "logging out, with no client");
    for (int i = 0; i < clientCount; ++i)
        SmsSaveYourself(clients[i], SmSaveBoth, True, SmInteractStyleAny, False);
}

int main(void)
{
    char error[256] = "";
    if (!SmsInitialize("pagewick-check", "1.0", newClient, NULL, anyHost, sizeof error, error) ||
        !IceListenForConnections(&listenerCount, &listeners, sizeof error, error)) {
        fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    /* The host check given to SmsInitialize covers the session protocol; the ICE connection
       beneath it is authenticated on its own, per listener. */
    for (int i = 0; i < listenerCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    char *ids = IceComposeNetworkIdList(listenerCount, listeners);
    printf("SESSION_MANAGER=%s\n", ids);
    fflush(stdout);
    free(ids);

    int reading = 1;
    for (;;) {
        struct pollfd watched[1 + MOST + MOST];
        int count = 0;
        /* Once input has ended it is left out, since poll would report its end again and again
           without waiting. */
        if (reading)
            watched[count++] = (struct pollfd){STDIN_FILENO, POLLIN, 0};
        /* The slots run in groups: with input open, 2 listeners and 3 connections, slot 0 is
           input, 1 and 2 are listeners and 3 to 5 connections, so firstListener is 1 and
           firstConnection 3. */
        const int firstListener = count;
        for (int i = 0; i < listenerCount && i < MOST; ++i)
            watched[count++] = (struct pollfd){IceGetListenConnectionNumber(listeners[i]), POLLIN, 0};
        const int firstConnection = count;
        for (int i = 0; i < connectionCount; ++i)
            watched[count++] = (struct pollfd){IceConnectionNumber(connections[i]), POLLIN, 0};
        if (poll(watched, (nfds_t)count, -1) < 0)
            continue;
        if (reading && watched[0].revents) {
            char line[64];
            if (fgets(line, sizeof line, stdin) == NULL)
                reading = 0;
            else if (strncmp(line, "logout", 6) == 0)
                logOut();
        }
        /* Connections accepted here were not polled in this round, so they are appended past the
           watched ones and served from the next. */
        for (int i = firstListener; i < firstConnection; ++i) {
            if (!watched[i].revents || connectionCount >= MOST)
                continue;
            IceAcceptStatus status;
            IceConn connection = IceAcceptConnection(listeners[i - firstListener], &status);
            if (connection != NULL && status == IceAcceptSuccess)
                connections[connectionCount++] = connection;
        }
        /* From the last: a connection that goes takes the last one's place. */
        for (int i = count - 1; i >= firstConnection; --i) {
            if (!watched[i].revents || i - firstConnection >= connectionCount)
                continue;
            IceConn connection = connections[i - firstConnection];
            const IceProcessMessagesStatus status = IceProcessMessages(connection, NULL, NULL);
            if (status == IceProcessMessagesIOError) {
                /* Backwards, because forget moves the last entry into the gap, and that one has
                   been looked at already. */
                for (int c = clientCount - 1; c >= 0; --c) {
                    if (SmsGetIceConnection(clients[c]) == connection) {
                        SmsConn client = clients[c];
                        forget(client);
                        SmsCleanUp(client);
                    }
                }
                IceSetShutdownNegotiation(connection, False);
                IceCloseConnection(connection);
                dropConnection(i - firstConnection);
                say("connection lost");
            } else if (status == IceProcessMessagesConnectionClosed) {
                /* The connection has been closed by now, by closeConnection for example, so only
                   its table entry is left to remove and the pointer must not be used. */
                dropConnection(i - firstConnection);
            }
        }
    }
}
