import client from '../core/session/client';
import type { ForumPost } from './forum/forumModel';
import type { Poll } from './polls/pollModel';
import type { SavedItem } from './saved/savedModel';
import type { Task, TaskPriority, TaskStatus } from './tasks/taskModel';
import type { SideMessage, Thread } from './threads/threadModel';

const ch = (sid: string, cid: string) => `/servers/${sid}/channels/${cid}`;
const enc = encodeURIComponent;
const data = <T>(p: Promise<{ data: T }>) => p.then((r) => r.data);
const list = <T>(p: Promise<{ data: unknown }>) => p.then((r) => (Array.isArray(r.data) ? (r.data as T[]) : []));

export interface PostDetail {
  post: ForumPost;
  replies: SideMessage[];
}

export const sideCalls = {
  threads: (sid: string, cid: string) => list<Thread>(client.get(`${ch(sid, cid)}/threads`)),
  createThread: (sid: string, cid: string, body: { title?: string; first_message: string; parent_message_id?: string }) =>
    data<{ thread: Thread }>(client.post(`${ch(sid, cid)}/threads`, body)),
  archiveThread: (sid: string, cid: string, tid: string, archived: boolean) => client.patch(`${ch(sid, cid)}/threads/${tid}`, { archived }),
  threadMessages: (sid: string, cid: string, tid: string) => list<SideMessage>(client.get(`${ch(sid, cid)}/threads/${tid}/messages`)),
  sendThread: (sid: string, cid: string, tid: string, content: string) => client.post(`${ch(sid, cid)}/threads/${tid}/messages`, { content }),
  editThread: (sid: string, cid: string, tid: string, mid: string, content: string) =>
    client.patch(`${ch(sid, cid)}/threads/${tid}/messages/${mid}`, { content }),
  deleteThread: (sid: string, cid: string, tid: string, mid: string) => client.delete(`${ch(sid, cid)}/threads/${tid}/messages/${mid}`),
  reactThread: (sid: string, cid: string, tid: string, mid: string, emoji: string) =>
    client.put(`${ch(sid, cid)}/threads/${tid}/messages/${mid}/reactions/${enc(emoji)}`),

  posts: (sid: string, cid: string) => list<ForumPost>(client.get(`${ch(sid, cid)}/posts`)),
  post: (sid: string, cid: string, pid: string) => data<PostDetail>(client.get(`${ch(sid, cid)}/posts/${pid}`)),
  tags: (cid: string) => list<string>(client.get(`/channels/${cid}/tags`)),
  createPost: (sid: string, cid: string, body: { title: string; content?: string; tags: string[] }) => client.post(`${ch(sid, cid)}/posts`, body),
  patchPost: (sid: string, cid: string, pid: string, body: { content: string } | { pinned: boolean } | { locked: boolean }) =>
    client.patch(`${ch(sid, cid)}/posts/${pid}`, body),
  deletePost: (sid: string, cid: string, pid: string) => client.delete(`${ch(sid, cid)}/posts/${pid}`),
  reply: (sid: string, cid: string, pid: string, content: string) => client.post(`${ch(sid, cid)}/posts/${pid}/replies`, { content }),
  editReply: (sid: string, cid: string, pid: string, rid: string, content: string) => client.patch(`${ch(sid, cid)}/posts/${pid}/replies/${rid}`, { content }),
  deleteReply: (sid: string, cid: string, pid: string, rid: string) => client.delete(`${ch(sid, cid)}/posts/${pid}/replies/${rid}`),
  reactReply: (sid: string, cid: string, pid: string, rid: string, emoji: string) =>
    client.put(`${ch(sid, cid)}/posts/${pid}/replies/${rid}/reactions/${enc(emoji)}`),
  uploadPath: (sid: string, cid: string) => `${ch(sid, cid)}/forum-uploads`,

  poll: (sid: string, cid: string, pid: string) => data<Poll>(client.get(`${ch(sid, cid)}/polls/${pid}`)),
  vote: (sid: string, cid: string, pid: string, optionId: string) => client.post(`${ch(sid, cid)}/polls/${pid}/vote`, { option_ids: [optionId] }),
  closePoll: (sid: string, cid: string, pid: string) => client.post(`${ch(sid, cid)}/polls/${pid}/close`),

  tasks: (cid: string) => list<Task>(client.get(`/channels/${cid}/tasks`)),
  createTask: (cid: string, body: { title: string; description?: string; priority: TaskPriority }) => client.post(`/channels/${cid}/tasks`, body),
  moveTask: (cid: string, tid: string, status: TaskStatus) => client.put(`/channels/${cid}/tasks/${tid}`, { status }),
  deleteTask: (cid: string, tid: string) => client.delete(`/channels/${cid}/tasks/${tid}`),

  saved: () => list<SavedItem>(client.get('/saved')),
  unsave: (messageId: string) => client.delete(`/saved/${messageId}`),
};
